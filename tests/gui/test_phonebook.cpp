// The phone book window: typing and adding, pb.db at opening and closing,
// the cloud copy on the service, sorting, and the way back into the
// phone-credit form.

#include "ServiceFixture.h"

#include "account/SessionLogin.h"
#include "net/GbkCodec.h"
#include "phonebook/FormBook.h"
#include "phonebook/PhoneBookFile.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

using Entries = QList<PhoneEntry>;

// Each test builds its own ClientFolder, so pb.db is absent unless the test writes it first with
// PhoneBookFile::write.
class TestPhoneBookWindow : public QObject
{
    Q_OBJECT

private slots:
    // Scripted message boxes are recorded instead of shown. Tests read each box from
    // MessageBox::records() and choose Yes or No beforehand with setNextAnswer.
    void initTestCase() { MessageBox::setScripted(true); }
    // Records are cleared before each test function and each data row, so counts and constFirst()
    // see only that test's boxes.
    void init() { MessageBox::clearRecords(); }
    void cleanup() { stopService(m_service); }

    void typingCleansTheBoxes();
    void addAppendsAndEmptiesTheBoxes();
    void addRefusedWithWarning();
    void closingSavesAndOpeningReads();
    void failedSaveWarns();
    void unreadableBookIsNeverWritten();
    void importKeepsLinesBeforeABadOne();
    void menuFollowsTheList();
    void deleteAndClear();
    void sortingByHeader();
    void doubleClickPutsNumber();
    void orderListOpensWithNumber();
    void upload();
    void download();
    void downloadFailureKeepsEntries_data();
    void downloadFailureKeepsEntries();

private:
    // The window gets no parent and is not deleted here. Tests end it with close() or reject(),
    // and that close is what writes pb.db.
    FormBook *open(ClientFolder &folder)
    {
        auto *book = new FormBook(folder.context, nullptr);
        book->show();
        return book;
    }
    // Adding goes through the AddPhone button rather than the list, so the same cleaning, limit
    // and warning apply as for a user. A refused add leaves both boxes filled.
    static void add(FormBook *book, const QString &name, const QString &number)
    {
        book->Account->setText(name);
        book->Mobile->setText(number);
        book->AddPhone->click();
    }
    // Tests seed this file before open() and read it back after close(), which is how loading and
    // saving are checked.
    static QString pbPath(ClientFolder &folder) { return folder.dir.filePath(QStringLiteral("pb.db")); }
    // Only upload, download and the running-service row of downloadFailureKeepsEntries call this;
    // elsewhere m_service stays empty.
    void startService()
    {
        m_service = std::make_unique<ServiceProcess>();
        QVERIFY(m_service->start());
    }
    // A client logged in to the service as the demo account.
    std::unique_ptr<Client> loggedIn()
    {
        // NoSafeInfo is written before open(), so the client starts with it set. A login that does
        // not answer "0" aborts the whole run through qFatal. Clearing requests and records
        // afterwards keeps the login's own traffic and boxes out of what the tests count.
        auto client = std::make_unique<Client>(*m_service);
        client->folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
        client->open();
        if (client->main->login()->Login(QStringLiteral("demo"), DemoPasswordHash) != QLatin1String("0"))
            qFatal("demo login failed");
        m_service->clearRequests();
        MessageBox::clearRecords();
        return client;
    }
    // Only requests to the phone-book path count here.
    QList<SentRequest> bookRequests() { return sentTo(*m_service, QStringLiteral("/api/user/phonebook.asp")); }

    std::unique_ptr<ServiceProcess> m_service;
};

void TestPhoneBookWindow::typingCleansTheBoxes()
{
    ClientFolder folder;
    FormBook *book = open(folder);
    // Typing "a b/c" leaves "abc", because the blank and the slash are dropped as keys arrive. In
    // Mobile, "010-6x2 /3" keeps only the digits and the hyphen, giving "010-623".
    QTest::keyClicks(book->Account, QStringLiteral("a b/c"));
    QCOMPARE(book->Account->text(), QStringLiteral("abc"));
    QTest::keyClicks(book->Mobile, QStringLiteral("010-6x2 /3"));
    QCOMPARE(book->Mobile->text(), QStringLiteral("010-623"));
    // Text set all at once goes through the same filter: the CR and LF are dropped, leaving an
    // 11-digit number.
    book->Mobile->setText(QStringLiteral("13800\r\n000000")); // pasted
    QCOMPARE(book->Mobile->text(), QStringLiteral("13800000000"));
    book->close();
}

void TestPhoneBookWindow::addAppendsAndEmptiesTheBoxes()
{
    ClientFolder folder;
    FormBook *book = open(folder);
    add(book, QStringLiteral("张三"), QStringLiteral("13800000000"));
    add(book, QStringLiteral("李四"), QStringLiteral("010-62345678"));
    // With no header clicked, entries come back in the order they were added.
    QCOMPARE(book->entries(), (Entries{{"张三", "13800000000"}, {"李四", "010-62345678"}}));
    QVERIFY(book->Account->text().isEmpty());
    QVERIFY(book->Mobile->text().isEmpty());
    QVERIFY(MessageBox::records().isEmpty());
    book->close();
}

void TestPhoneBookWindow::addRefusedWithWarning()
{
    ClientFolder folder;
    Entries full;
    // This fills the file to the limit with c0 to c99, so the next add is the 101st.
    for (int i = 0; i < 100; ++i)
        full.append({QStringLiteral("c%1").arg(i), QStringLiteral("13800000000")});
    QVERIFY(PhoneBookFile::write(pbPath(folder), full));
    FormBook *book = open(folder);
    add(book, QStringLiteral("a"), QStringLiteral("13900000000"));

    // Exactly one Warning box names the 100-entry limit, and the list still holds 100 rows.
    QCOMPARE(MessageBox::records().size(), 1);
    const MessageBox::Record shown = MessageBox::records().constFirst();
    QCOMPARE(shown.icon, MessageBox::Warning);
    QCOMPARE(shown.title, QStringLiteral("警告"));
    QCOMPARE(shown.text, QStringLiteral("本地号簿最多能存储100条记录"));
    QCOMPARE(book->ListView1->topLevelItemCount(), 100);
    QCOMPARE(book->Account->text(), QStringLiteral("a")); // kept for a correction
    book->close();
}

void TestPhoneBookWindow::closingSavesAndOpeningReads()
{
    ClientFolder folder;
    FormBook *book = open(folder);
    // The comma in the name checks that pb.db keeps a comma inside a field through a write and a
    // read.
    add(book, QStringLiteral("王,五"), QStringLiteral("13800000000"));
    QVERIFY(!QFile::exists(pbPath(folder))); // nothing is saved before closing
    book->close();
    QCOMPARE(PhoneBookFile::read(pbPath(folder)), (Entries{{"王,五", "13800000000"}}));

    book = open(folder);
    QCOMPARE(book->entries(), (Entries{{"王,五", "13800000000"}}));
    book->reject(); // Esc saves as well
    QCOMPARE(PhoneBookFile::read(pbPath(folder)), (Entries{{"王,五", "13800000000"}}));
}

// A directory named pb.db makes the save at close fail. The single warning must carry the path in
// the platform's separators.
void TestPhoneBookWindow::failedSaveWarns()
{
    ClientFolder folder;
    QVERIFY(QDir(folder.dir.path()).mkdir(QStringLiteral("pb.db"))); // cannot be replaced
    FormBook *book = open(folder);
    add(book, QStringLiteral("a"), QStringLiteral("13800000000"));
    book->close();

    QCOMPARE(MessageBox::records().size(), 1);
    QCOMPARE(MessageBox::records().constFirst().title, QStringLiteral("警告"));
    QVERIFY(MessageBox::records().constFirst().text.contains(QDir::toNativeSeparators(pbPath(folder))));
}

void TestPhoneBookWindow::unreadableBookIsNeverWritten()
{
    ClientFolder folder;
    // pb.db exists and cannot be opened, yet could be replaced: a link to a folder.
    QVERIFY(QDir(folder.dir.path()).mkdir(QStringLiteral("elsewhere")));
    // The link exists, so pb.db is there but cannot be read as a phone book, yet a save could
    // replace it.
    QVERIFY(QFile::link(folder.dir.filePath(QStringLiteral("elsewhere")), pbPath(folder)));
    FormBook *book = open(folder);
    QCOMPARE(MessageBox::records().size(), 1);
    QCOMPARE(MessageBox::records().constFirst().title, QStringLiteral("警告"));
    QVERIFY(MessageBox::records().constFirst().text.contains(QDir::toNativeSeparators(pbPath(folder))));

    add(book, QStringLiteral("a"), QStringLiteral("13800000000"));
    book->close();
    // After an add and a close, pb.db is still the link and no second box has appeared, so a book
    // that failed to load is not saved at close.
    QVERIFY(QFileInfo(pbPath(folder)).isSymLink());
    QCOMPARE(MessageBox::records().size(), 1);
}

void TestPhoneBookWindow::importKeepsLinesBeforeABadOne()
{
    ClientFolder folder;
    const QString file = folder.dir.filePath(QStringLiteral("numbers.csv"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The file holds GBK bytes with CRLF line endings, with a comma or a blank between name and
    // number. The slash on the second line is dropped, as it is when typing. The third line has no
    // number, and that stops the import.
    out.write(Gbk::encode(QStringLiteral("张三,13800000000\r\n李/四 010-62345678\r\n坏行\r\n王五 13900000000\r\n")));
    out.close();

    FormBook *book = open(folder);
    book->importFile(file);
    // Lines after the bad one are not read, so the fourth entry is missing while the first two
    // stay.
    QCOMPARE(book->entries(), (Entries{{"张三", "13800000000"}, {"李四", "010-62345678"}}));
    QCOMPARE(MessageBox::records().size(), 1);
    QCOMPARE(MessageBox::records().constFirst().title, QStringLiteral("错误"));
    QCOMPARE(MessageBox::records().constFirst().text, QStringLiteral("导入文件格式错误，请检查"));
    book->close();
    // The partial import is saved at close like any added entry.
    QCOMPARE(PhoneBookFile::read(pbPath(folder)), (Entries{{"张三", "13800000000"}, {"李四", "010-62345678"}}));
}

void TestPhoneBookWindow::menuFollowsTheList()
{
    ClientFolder folder;
    FormBook *book = open(folder);
    // States are checked as updateMenu() leaves them. With no rows, only Down is enabled.
    book->updateMenu();
    QVERIFY(!book->mnuDel->isEnabled());
    QVERIFY(!book->mnuUpload->isEnabled());
    QVERIFY(!book->mnuClear->isEnabled());
    QVERIFY(book->mnuDown->isEnabled());
    add(book, QStringLiteral("a"), QStringLiteral("13800000000"));
    book->updateMenu();
    QVERIFY(book->mnuDel->isEnabled() && book->mnuUpload->isEnabled() && book->mnuClear->isEnabled());
    book->close();
}

void TestPhoneBookWindow::deleteAndClear()
{
    ClientFolder folder;
    QVERIFY(PhoneBookFile::write(pbPath(folder), {{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    FormBook *book = open(folder);
    book->ListView1->setCurrentItem(book->ListView1->topLevelItem(1));
    // Deleting the current row (b, at index 1) asks nothing, so no record is added.
    book->mnuDel->trigger();
    QCOMPARE(book->entries(), (Entries{{"a", "1"}, {"c", "3"}}));
    QVERIFY(MessageBox::records().isEmpty());

    // The first Clear is answered No and keeps both rows; the second, answered Yes, empties the
    // list.
    MessageBox::setNextAnswer(MessageBox::No);
    book->mnuClear->trigger();
    QCOMPARE(book->ListView1->topLevelItemCount(), 2);
    MessageBox::setNextAnswer(MessageBox::Yes);
    book->mnuClear->trigger();
    QCOMPARE(book->ListView1->topLevelItemCount(), 0);
    QCOMPARE(MessageBox::records().constLast().text, QStringLiteral("即将清空号码簿，是否立即执行？"));
    QCOMPARE(MessageBox::records().constLast().buttons, MessageBox::YesNo);
    book->close();
    // Clearing and closing leaves a pb.db that reads back as empty.
    QCOMPARE(PhoneBookFile::read(pbPath(folder)), Entries{});
}

void TestPhoneBookWindow::sortingByHeader()
{
    ClientFolder folder;
    // Names and numbers run in different orders: sorted by number, the rows are c, b, a.
    QVERIFY(PhoneBookFile::write(pbPath(folder), {{"b", "13800000002"}, {"c", "13800000001"}, {"a", "13800000003"}}));
    FormBook *book = open(folder);
    // This reads entries() afresh on each call, so each comparison sees the current on-screen
    // order.
    auto names = [book] {
        QStringList list;
        for (const PhoneEntry &entry : book->entries())
            list << entry.name;
        return list;
    };
    QCOMPARE(names(), (QStringList{"b", "c", "a"})); // order of insertion
    QHeaderView *header = book->ListView1->header();
    // A first click on the name column sorts ascending; a second click on it sorts descending.
    emit header->sectionClicked(0);
    QCOMPARE(names(), (QStringList{"a", "b", "c"}));
    emit header->sectionClicked(0);
    QCOMPARE(names(), (QStringList{"c", "b", "a"}));
    // The number column sorts ascending by number (c ends in 1, b in 2, a in 3), so the order is
    // c, b, a again but by a different key.
    emit header->sectionClicked(1);
    QCOMPARE(names(), (QStringList{"c", "b", "a"})); // by number, ascending
    // While the list is sorted, an add goes to its sorted place. 13800000000 is the smallest
    // number, so d comes first.
    add(book, QStringLiteral("d"), QStringLiteral("13800000000"));
    QCOMPARE(names(), (QStringList{"d", "c", "b", "a"}));
    book->close();
    QCOMPARE(PhoneBookFile::read(pbPath(folder))->constFirst().name, QStringLiteral("d")); // saved as shown
}

void TestPhoneBookWindow::doubleClickPutsNumber()
{
    ClientFolder folder;
    // It is built on folder.context.rechargeFrames, so the number the window hands on is recorded
    // in put.
    struct PutNumbers : StandIn<RechargeFrames>
    {
        using StandIn::StandIn;
        void putPhoneNumber(const QString &number) override { put << number; }
        QStringList put;
    } numbers(folder.context.rechargeFrames);
    const QStringList &put = numbers.put;
    QVERIFY(PhoneBookFile::write(pbPath(folder), {{"a", "13800000001"}}));
    // A QPointer turns null when the window is deleted, which is how the test sees the window go.
    QPointer<FormBook> book = open(folder);
    add(book, QStringLiteral("b"), QStringLiteral("010-62345678"));

    // Row 1 is b, and only its number is handed on, not its name.
    emit book->ListView1->itemDoubleClicked(book->ListView1->topLevelItem(1), 0);
    QCOMPARE(put, QStringList{"010-62345678"});
    // Running deferred deletions carries out the window's pending deleteLater. The file shows that
    // the save happened on the way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!book);
    QCOMPARE(PhoneBookFile::read(pbPath(folder)), (Entries{{"a", "13800000001"}, {"b", "010-62345678"}}));
}

// showPhoneBook() opens the book modally and does not return until it closes. The test's steps
// therefore run from a zero-delay timer that fires inside that modal loop.
void TestPhoneBookWindow::orderListOpensWithNumber()
{
    ClientFolder folder;
    new FormMain(folder.context); // sets the entry point
    QString shownNumber;
    QTimer::singleShot(0, this, [&] {
        auto *book = static_cast<FormBook *>(openForm(QStringLiteral("FormBook")));
        QVERIFY(book);
        QVERIFY(book->isModal());
        // The number given to showPhoneBook is already in Mobile, so adding a name and clicking
        // AddPhone stores the pair.
        shownNumber = book->Mobile->text();
        book->Account->setText(QStringLiteral("张三"));
        book->AddPhone->click();
        book->close();
    });
    folder.context.windows->showPhoneBook(QStringLiteral("13912345678"));
    QCOMPARE(shownNumber, QStringLiteral("13912345678"));
    QCOMPARE(PhoneBookFile::read(pbPath(folder)), (Entries{{"张三", "13912345678"}}));
}

void TestPhoneBookWindow::upload()
{
    startService();
    auto client = loggedIn();
    FormBook *book = open(client->folder);
    add(book, QStringLiteral("张三"), QStringLiteral("13800000000"));
    add(book, QStringLiteral("a,b"), QStringLiteral("010-62345678"));

    // When the overwrite question is answered No, the upload stops before any request is sent.
    MessageBox::setNextAnswer(MessageBox::No);
    book->mnuUpload->trigger();
    QVERIFY(bookRequests().isEmpty());

    MessageBox::setNextAnswer(MessageBox::Yes);
    book->mnuUpload->trigger();
    const auto sent = bookRequests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].method, QStringLiteral("POST"));
    // After userid, token and optype=2, opdata holds each entry as name, slash, number. Entries
    // are joined by a blank sent as '+', and everything is percent-encoded, so the comma in "a,b"
    // becomes %2C and the slash %2F.
    QCOMPARE(sent[0].body, QStringLiteral("userid=%1&token=%2&optype=2&opdata=")
                                   .arg(client->session().SessionUserId, loggedSecret(client->session().SessionToken))
                                   .toLatin1()
                               + "%D5%C5%C8%FD%2F13800000000+a%2Cb%2F010-62345678");
    // Box 0 is the question answered No and box 1 is the same question asked again. The last box
    // reports the count of two entries.
    const MessageBox::Record question = MessageBox::records().at(1);
    QCOMPARE(question.text, QStringLiteral("当前云端号簿信息将被本地数据替换，是否覆盖？"));
    const MessageBox::Record reply = MessageBox::records().constLast();
    QCOMPARE(reply.title, QStringLiteral("提示"));
    QCOMPARE(reply.text, QStringLiteral("号簿上传成功,共2条"));

    // The cloud copy comes back as it went up.
    book->ListView1->clear();
    // Downloading into the emptied list shows that the uploaded copy comes back with the comma
    // intact.
    MessageBox::setNextAnswer(MessageBox::Yes);
    book->mnuDown->trigger();
    QCOMPARE(book->entries(), (Entries{{"张三", "13800000000"}, {"a,b", "010-62345678"}}));
    book->close();
}

void TestPhoneBookWindow::download()
{
    startService();
    auto client = loggedIn();
    QVERIFY(PhoneBookFile::write(pbPath(client->folder), {{"local", "13800000000"}}));
    FormBook *book = open(client->folder);

    MessageBox::setNextAnswer(MessageBox::Yes);
    book->mnuDown->trigger();
    // A download is optype=1 and carries no opdata field.
    const auto sent = bookRequests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].body, QStringLiteral("userid=%1&token=%2&optype=1")
                               .arg(client->session().SessionUserId, loggedSecret(client->session().SessionToken))
                               .toLatin1());
    // These are the entries the test service holds for the demo account. They replace the local
    // entry, which is gone afterwards.
    const Entries seeded{{"张三", "13912345678"}, {"李四", "13012345678"}, {"王五", "010-62345678"}};
    QCOMPARE(book->entries(), seeded);
    QCOMPARE(MessageBox::records().constLast().text, QStringLiteral("号簿下载成功!"));
    book->close();
    QCOMPARE(PhoneBookFile::read(pbPath(client->folder)), seeded);
}

void TestPhoneBookWindow::downloadFailureKeepsEntries_data()
{
    QTest::addColumn<bool>("serviceRuns");
    QTest::addColumn<QString>("message");
    // With the service running but no login, the folder has no session and the service refuses.
    // With no service running, no reply arrives.
    QTest::newRow("refused without a session") << true << QStringLiteral("请先登录");
    QTest::newRow("no reply") << false << QStringLiteral("号簿下载失败,请检查网络后重试");
}

void TestPhoneBookWindow::downloadFailureKeepsEntries()
{
    QFETCH(bool, serviceRuns);
    QFETCH(QString, message);
    ClientFolder folder;
    if (serviceRuns) {
        startService();
        // The client is pointed at the service only when the service runs.
        folder.setHosts(m_service->host());
    }
    const Entries local{{"a", "13800000000"}};
    QVERIFY(PhoneBookFile::write(pbPath(folder), local));
    FormBook *book = open(folder);
    MessageBox::setNextAnswer(MessageBox::Yes);
    book->mnuDown->trigger();

    // A failed download leaves the list as it was. Close then saves the unchanged entry.
    QCOMPARE(book->entries(), local);
    const MessageBox::Record shown = MessageBox::records().constLast();
    QCOMPARE(shown.icon, MessageBox::Critical);
    QCOMPARE(shown.title, QStringLiteral("失败"));
    QCOMPARE(shown.text, message);
    book->close();
    QCOMPARE(PhoneBookFile::read(pbPath(folder)), local);
}

QTEST_MAIN(TestPhoneBookWindow)
#include "test_phonebook.moc"
