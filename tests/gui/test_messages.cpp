// The notice window (fade, lists, accordion, opening a notice), the message
// indicator's promotional timer, the customer-service panel and the
// promotional window, against the reference service.

#include "CannedHttpServer.h"
#include "ServiceFixture.h"

#include "account/AccountPanel.h"
#include "app/SkinFolder.h"
#include "account/SessionLogin.h"
#include "core/Clock.h"
#include "messages/FormNotice.h"
#include "messages/FormPop.h"
#include "messages/MessageIndicator.h"
#include "messages/NoticeLists.h"
#include "messages/ServicePanel.h"
#include "net/GbkCodec.h"
#include "platform/SkinEngine.h"
#include "platform/ProtocolHandlers.h"
#include "ui/AppFont.h"
#include "ui/ClickableLabel.h"
#include "ui/MessageBox.h"

#include <QFrame>
#include <QImage>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// Answers handler() from a hash. A scheme never inserted gets an empty QString from value(), which
// is the no-handler case in chats.
struct FixedHandlers final : ProtocolHandlers
{
    QHash<QString, QString> registered;
    QString handler(const QString &scheme) const override { return registered.value(scheme); }
};

// Calls the fade timer's slot directly, so the fade advances without waiting on Timer1's interval.
void tick(FormNotice &form, int times)
{
    for (int i = 0; i < times; ++i)
        form.onTimer1();
}
} // namespace

// init starts a fresh reference service for every test, and cleanup clears any fixed Clock time
// and stops it, so sentTo counts only one test's requests.
class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fadeInThenLists();
    void closeDuringFade_data();
    void closeDuringFade();
    void programCloseIsImmediate();
    void listsFromService();
    void columnsFitTheList();
    void wideBulletinList_data();
    void wideBulletinList();
    void accordion();
    void allRunNormallyOnlyWhenAnswered_data();
    void allRunNormallyOnlyWhenAnswered();
    void stripesUnderEverySkin_data();
    void stripesUnderEverySkin();
    void openNotice_data();
    void openNotice();
    void reasonToolTips();

    void promotionTimer_data();
    void promotionTimer();
    void indicatorButtons();

    void serviceSlots();
    void partialAgentList();
    void chats_data();
    void chats();
    void panelToggles();
    void helpCentre_data();
    void helpCentre();

    void promotionWindow();
    void brokenPromotionPicture();
    void promotionPictureOnlyFromTheWeb_data();
    void promotionPictureOnlyFromTheWeb();

private:
    FormNotice &notice(Client &client);

    std::unique_ptr<ServiceProcess> m_service;
};

void TestMessages::initTestCase()
{
    MessageBox::setScripted(true);
    // The lists' columns are measured in the font the client shows them in.
    applyApplicationFont();
}

void TestMessages::init()
{
    MessageBox::clearRecords();
    m_service = std::make_unique<ServiceProcess>();
    QVERIFY(m_service->start());
}

void TestMessages::cleanup()
{
    Clock::setNow({});
    stopService(m_service);
}

FormNotice &TestMessages::notice(Client &client)
{
    // The form is created without a parent and returned by reference; closeDuringFade shows it is
    // destroyed by a deferred delete once its fade-out ends.
    auto *form = new FormNotice(client.folder.context, nullptr);
    form->show();
    return *form;
}

void TestMessages::fadeInThenLists()
{
    Client client(*m_service);
    FormNotice &form = notice(client);
    QCOMPARE(form.windowOpacity(), 0.0);
    QVERIFY(form.Timer1->isActive());
    QCOMPARE(form.Timer1->interval(), 5);

    // opacity() reads 5 after no ticks, so n ticks give 5 * (n + 1): 49 ticks give 250, and no
    // list request has gone out yet.
    tick(form, 49);
    QCOMPARE(form.opacity(), 250);
    QVERIFY(!form.listsLoaded());
    QVERIFY(sentTo(*m_service, QStringLiteral("/page/common/noticelist.asp")).isEmpty());

    tick(form, 1); // the fiftieth tick makes it opaque and reads both lists once
    QCOMPARE(form.opacity(), 255);
    QCOMPARE(form.windowOpacity(), 1.0);
    QVERIFY(!form.Timer1->isActive());
    QVERIFY(form.listsLoaded());
    const auto notices = sentTo(*m_service, QStringLiteral("/page/common/noticelist.asp"));
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices[0].method, QStringLiteral("GET"));
    // The notice list asks for sysid=2 with pagesize=5, which matches the five rows in
    // listsFromService.
    QCOMPARE(notices[0].query, QStringLiteral("sysid=2&pagesize=5"));
    const auto bulletins = sentTo(*m_service, QStringLiteral("/api/sys/maintenance.asp"));
    QCOMPARE(bulletins.size(), 1);
    QCOMPARE(bulletins[0].query, QStringLiteral("matype=1"));
}

// reached is opacity() after ticksBefore ticks, 5 * (ticksBefore + 1): 0 gives 5, 20 gives 105, 49
// gives 250, and 50 stops at 255.
void TestMessages::closeDuringFade_data()
{
    QTest::addColumn<int>("ticksBefore");
    QTest::addColumn<int>("reached");
    QTest::newRow("at the first step") << 0 << 5;
    QTest::newRow("half way in") << 20 << 105;
    QTest::newRow("just before opaque") << 49 << 250;
    QTest::newRow("opaque") << 50 << 255;
}

void TestMessages::closeDuringFade()
{
    QFETCH(int, ticksBefore);
    QFETCH(int, reached);
    Client client(*m_service);
    QPointer<FormNotice> form = &notice(client);
    tick(*form, ticksBefore);
    QCOMPARE(form->opacity(), reached);
    const bool loaded = form->listsLoaded();

    // QWidget::close() returns false when the close event was ignored; the form reverses its fade
    // instead of closing.
    QVERIFY(!form->close()); // the agent's close starts the fade-out instead
    QVERIFY(form->isVisible());
    QCOMPARE(form->fadeStep(), -FormNotice::FadeStep);
    QVERIFY(form->Timer1->isActive());
    form->close(); // a second press changes nothing
    QCOMPARE(form->fadeStep(), -FormNotice::FadeStep);

    // The ceiling of reached / FadeStep is the number of steps that brings opacity to zero or
    // below; a partial last step still counts.
    const int ticksOut = (reached + FormNotice::FadeStep - 1) / FormNotice::FadeStep;
    tick(*form, ticksOut - 1);
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->opacity(), reached - (ticksOut - 1) * FormNotice::FadeStep);
    QCOMPARE(form->listsLoaded(), loaded); // a fade-out never loads the lists
    // The final tick reaches zero, so the form is hidden or already gone, and one deferred-delete
    // pass destroys it.
    form->onTimer1();
    QVERIFY(!form || !form->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form);
}

void TestMessages::programCloseIsImmediate()
{
    Client client(*m_service);
    QPointer<FormNotice> form = &notice(client);
    tick(*form, 10);
    // Unlike a user close, unloadForm ends the form mid fade-in with no fade-out.
    unloadForm(form); // as the log-in prompt makes way for the login dialog
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form);
}

void TestMessages::listsFromService()
{
    Client client(*m_service);
    FormNotice &form = notice(client);
    tick(form, 50);

    QTreeWidget *notices = form.ListView1;
    QCOMPARE(notices->topLevelItemCount(), 5);
    QVERIFY(notices->isHeaderHidden());
    QVERIFY(notices->isColumnHidden(3));
    // The pinned notice stands on top in red; today's is blue.
    QTreeWidgetItem *pinned = notices->topLevelItem(0);
    QCOMPARE(pinned->text(1), QStringLiteral("关于系统升级维护的通知"));
    QCOMPARE(pinned->foreground(1).color(), NoticeLists::PinnedColour);
    int today = 0;
    for (int row = 0; row < notices->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = notices->topLevelItem(row);
        // Every row must have a non-empty column 0 and a time in column 2 of the form MM/dd hh:mm.
        QVERIFY(!item->text(0).isEmpty());
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d \\d\\d:\\d\\d$")).match(item->text(2)).hasMatch(),
                 qPrintable(item->text(2)));
        QCOMPARE(item->foreground(2).color(), NoticeLists::TimeColour);
        // Rows whose time starts with today's MM/dd take TodayColour; the reference service has
        // exactly one such row.
        if (item->text(2).startsWith(QDate::currentDate().toString(QStringLiteral("MM/dd")))) {
            QCOMPARE(item->foreground(1).color(), NoticeLists::TodayColour);
            ++today;
        }
    }
    QCOMPARE(today, 1);

    QTreeWidget *bulletins = form.ListView2;
    QCOMPARE(bulletins->topLevelItemCount(), 3);
    QCOMPARE(bulletins->headerItem()->text(0), QStringLiteral("商品名称"));
    QCOMPARE(bulletins->headerItem()->text(1), QStringLiteral("维护面值"));
    QCOMPARE(bulletins->headerItem()->text(2), QStringLiteral("预计恢复时间"));
    QVERIFY(bulletins->isColumnHidden(3));
    for (int row = 0; row < bulletins->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = bulletins->topLevelItem(row);
        QCOMPARE(item->foreground(1).color(), NoticeLists::AmountColour);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$")).match(item->text(2)).hasMatch());
        QVERIFY(!item->text(3).isEmpty());
    }
    QVERIFY(bulletins->alternatingRowColors()); // striped: see stripesUnderEverySkin
    // With three bulletins the time column is the notice list's inner width divided by 2.2;
    // wideBulletinList shows the divisor changing at 12 rows.
    QCOMPARE(bulletins->columnWidth(2), int(form.ListView1->contentsRect().width() / 2.2));
}

// The columns share the inside of the list's frame as designed: none runs past
// its edge, and the times show whole.
void TestMessages::columnsFitTheList()
{
    Client client(*m_service);
    FormNotice &form = notice(client);
    tick(form, 50);
    for (QTreeWidget *list : {form.ListView1, form.ListView2})
        QVERIFY2(list->header()->length() <= list->contentsRect().width(), qPrintable(list->objectName()));
    QTreeWidget *notices = form.ListView1;
    QCOMPARE(notices->topLevelItemCount(), 5);
    // The first column takes a twenty-fifth of the inner width.
    QCOMPARE(notices->columnWidth(0), notices->contentsRect().width() / 25);
    // sizeHintForColumn is public in QAbstractItemView but protected in QTreeView, hence the cast.
    const int timeWidth = static_cast<QAbstractItemView *>(notices)->sizeHintForColumn(2);
    QVERIFY2(timeWidth <= notices->columnWidth(2),
             qPrintable(QStringLiteral("%1 > %2").arg(timeWidth).arg(notices->columnWidth(2))));
}

// Up to 11 rows the divisor is 2.2, and from 12 it is 2.5. An inner width of 550 pixels gives a
// time column of 250, then 220.
void TestMessages::wideBulletinList_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("divisor");
    QTest::newRow("11 rows") << 11 << 2.2;
    QTest::newRow("12 rows") << 12 << 2.5;
}

void TestMessages::wideBulletinList()
{
    QFETCH(int, rows);
    CannedHttpServer canned;
    // The reply repeats one identical bulletin rows times.
    QByteArray reply = "<status>0</status>";
    for (int i = 0; i < rows; ++i)
        reply += "<ma><corp>c</corp><amount>10</amount><recovertime>2024-01-01 10:00:00</recovertime></ma>";
    canned.serve(QStringLiteral("/api/sys/maintenance.asp"), reply);
    Client client(*m_service);
    client.folder.setHosts(canned.host());
    FormNotice &form = notice(client);
    tick(form, 50);
    QCOMPARE(form.ListView2->topLevelItemCount(), rows);
    QFETCH(double, divisor);
    QCOMPARE(form.ListView2->columnWidth(2), int(form.ListView1->contentsRect().width() / divisor));
}

void TestMessages::accordion()
{
    CannedHttpServer canned;
    // Any path the canned server does not serve answers 404 with an HTML page, so the notice list
    // gets that page.
    canned.setResponse(404, QByteArrayLiteral("<html>404 Not Found</html>"));
    canned.serve(QStringLiteral("/api/sys/maintenance.asp"), "<status>0</status>");
    Client client(*m_service);
    client.folder.setHosts(canned.host());
    FormNotice &form = notice(client);
    tick(form, 50);
    QCOMPARE(form.ListView1->topLevelItemCount(), 0); // an error page leaves its list empty
    QVERIFY(form.ListView1->isVisible());
    QVERIFY(!form.ListView2->isVisible());
    QVERIFY(!form.ItemOK->isVisible());
    QCOMPARE(form.Command1->text(), QStringLiteral("    最新消息"));

    // Clicking the picture swaps to the bulletin pane. Command2 then sits directly under Command1,
    // and ItemOK shows because the list is empty.
    form.Picture2->clicked();
    QVERIFY(!form.ListView1->isVisible());
    QVERIFY(form.ListView2->isVisible());
    QVERIFY(form.ItemOK->isVisible()); // the service has no bulletins
    QCOMPARE(form.Command2->y(), form.Command1->y() + form.Command1->height());

    // Command1 swaps back, and Command2 moves below the notice list again.
    form.Command1->click();
    QVERIFY(form.ListView1->isVisible());
    QVERIFY(!form.ItemOK->isVisible());
    QCOMPARE(form.Command2->y(), form.ListView1->y() + form.ListView1->height());
}

// "所有商品运行正常" is the service's word that no product is under
// maintenance, never a guess from a list that could not be fetched.
void TestMessages::allRunNormallyOnlyWhenAnswered_data()
{
    // Only a 200 reply with status 0 and no rows shows ItemOK. No connection, a 500 page and a
    // status 1 refusal each leave it hidden with an empty list.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("shown");
    QTest::newRow("answered: no bulletin") << 200 << QByteArray("<status>0</status>") << true;
    QTest::newRow("no connection") << 0 << QByteArray() << false;
    QTest::newRow("error page") << 500 << QByteArray("<html>500 Internal Server Error</html>") << false;
    QTest::newRow("refused") << 200 << QByteArray("<status>1</status><msg>busy</msg>") << false;
}

void TestMessages::allRunNormallyOnlyWhenAnswered()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(bool, shown);
    CannedHttpServer canned;
    canned.serve(QStringLiteral("/api/sys/maintenance.asp"), reply, status);
    Client client(*m_service);
    // A status of 0 points the client at closedPort(), so the request fails to connect.
    client.folder.setHosts(status ? canned.host() : QStringLiteral("127.0.0.1:%1").arg(CannedHttpServer::closedPort()));
    FormNotice &form = notice(client);
    tick(form, 50);
    form.Command2->click();
    QCOMPARE(form.ListView2->topLevelItemCount(), 0);
    QCOMPARE(form.ItemOK->isVisible(), shown);
}

// The bulletins' stripes are white and a pale green whatever skin is attached.
void TestMessages::stripesUnderEverySkin_data()
{
    QTest::addColumn<QString>("skin");
    QTest::newRow("unskinned") << QString();
    for (int skin = SkinFolder::FirstSkin; skin <= SkinFolder::LastSkin; ++skin)
        QTest::addRow("%d", skin) << QStringLiteral(":/skins/%1.she").arg(skin);
}

void TestMessages::stripesUnderEverySkin()
{
    QFETCH(QString, skin);
    StyleSheetSkin skinEngine;
    // attach succeeds for each bundled skin and fails for the empty name, which is also used below
    // to detach.
    QCOMPARE(skinEngine.attach(skin), !skin.isEmpty());
    CannedHttpServer canned;
    canned.serve(QStringLiteral("/api/sys/maintenance.asp"),
                 "<status>0</status><ma><corp>a</corp></ma><ma><corp>b</corp></ma><ma><corp>c</corp></ma>");
    Client client(*m_service);
    client.folder.setHosts(canned.host());
    FormNotice &form = notice(client);
    tick(form, 50);
    form.Command2->click();
    QTreeWidget *list = form.ListView2;
    QCOMPARE(list->topLevelItemCount(), 3);
    // The viewport is grabbed while the skin is still attached; the skin is removed before the
    // pixels are read, so later rows start unskinned.
    const QImage drawn = list->viewport()->grab().toImage();
    skinEngine.attach(QString());

    // A point of each row right of its short text, inside the first column.
    const auto rowColour = [&](int row) {
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        // The sample is taken four pixels inside column 0's right edge at the row's vertical
        // centre, clear of its one-letter text.
        return QColor(drawn.pixel(list->columnWidth(0) - 4, rect.center().y()));
    };
    QCOMPARE(rowColour(0), QColor(Qt::white));
    QCOMPARE(rowColour(1), QColor(227, 241, 226));
    QCOMPARE(rowColour(2), QColor(Qt::white));
}

void TestMessages::openNotice_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::newRow("logged in") << true;
    QTest::newRow("nobody logged in") << false;
}

void TestMessages::openNotice()
{
    QFETCH(bool, loggedIn);
    Client client(*m_service);
    if (loggedIn) {
        client.session().SessionUserId = QStringLiteral("10001");
        client.session().SessionToken = QStringLiteral("tok");
    }
    FormNotice &form = notice(client);
    // The tooltip is already set before any tick loads the lists.
    QCOMPARE(form.ListView1->toolTip(), QStringLiteral("登录后双击查看公告详情"));
    tick(form, 50);
    QTreeWidgetItem *item = form.ListView1->topLevelItem(1);
    form.ListView1->setCurrentItem(item);
    // The double click is emitted directly on row 1. When logged in it opens the gotxz address
    // with the user id, the token and the row's column 0; when logged out nothing opens.
    emit form.ListView1->itemDoubleClicked(item, 1);
    const QStringList expected = loggedIn
        ? QStringList{QStringLiteral("http://%1/api/user/gotxz.asp?userid=10001&token=tok&jumplink=/umc/notice/?id=%2")
                          .arg(m_service->host(), item->text(0))}
        : QStringList{};
    QCOMPARE(client.folder.shell().opened, expected);
}

void TestMessages::reasonToolTips()
{
    Client client(*m_service);
    FormNotice &form = notice(client);
    tick(form, 50);
    QTreeWidgetItem *item = form.ListView2->topLevelItem(0);
    // Hovering a bulletin shows the reason from hidden column 3 behind a prefix; clicking it
    // leaves the reason alone.
    emit form.ListView2->itemEntered(item, 0);
    QCOMPARE(form.ListView2->toolTip(), QStringLiteral("维护原因:") + item->text(3));
    emit form.ListView2->itemClicked(item, 0);
    QCOMPARE(form.ListView2->toolTip(), item->text(3));
}

void TestMessages::promotionTimer_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("opened");
    // The promotion opens at tick limit + 2: the counter must exceed the limit.
    QTest::newRow("limit 0, one tick") << 0 << 1 << 0;
    QTest::newRow("limit 0, two ticks") << 0 << 2 << 1;
    QTest::newRow("limit 98, 99 ticks") << 98 << 99 << 0;
    QTest::newRow("limit 98, 100 ticks") << 98 << 100 << 1;
    QTest::newRow("once only") << 3 << 40 << 1;
}

void TestMessages::promotionTimer()
{
    QFETCH(int, limit);
    QFETCH(int, ticks);
    QFETCH(int, opened);
    QWidget panel;
    QToolButton newMessage(&panel), noMessage(&panel);
    noMessage.hide();
    QTimer timer;
    timer.start(10000);
    int promotions = 0;
    // The indicator gets both buttons, the timer and a callback that counts openings.
    MessageIndicator indicator(newMessage, noMessage, timer, [&] { ++promotions; }, nullptr);
    // The main window may be hidden in the notification area: the buttons' own state counts.
    for (int i = 0; i < ticks; ++i)
        indicator.onTick(limit);
    // After an opening the timer is stopped, the new-message button is hidden and the no-message
    // button shown; without one, the reverse.
    QCOMPARE(promotions, opened);
    QCOMPARE(timer.isActive(), opened == 0);
    QCOMPARE(newMessage.isHidden(), opened == 1);
    QCOMPARE(noMessage.isHidden(), opened == 0);
}

void TestMessages::indicatorButtons()
{
    Client client(*m_service);
    FormMain &main = client.open();
    AccountPanel &panel = main.accountPanel();
    QVERIFY(!panel.MsgCenter1->isHidden());
    QVERIFY(panel.MsgCenter->isHidden());
    QVERIFY(main.TimerAtLog->isActive());
    // The main window's limit lies in 0 to 98, inside the 150 ticks used below.
    QVERIFY(main.AtLogLimit >= 0 && main.AtLogLimit <= 98);

    // The agent opens the promotion first: the timer keeps counting but never opens it.
    int opened = 0;
    MessageIndicator indicator(*panel.MsgCenter1, *panel.MsgCenter, *main.TimerAtLog, [&] { ++opened; }, nullptr);
    // The main window's own indicator opens the real popup modally; it is closed as soon as it shows.
    QTimer closer;
    // Polls every 10 ms and closes a FormPop as soon as one exists, since the main window's own
    // modal popup would otherwise keep click() from returning.
    connect(&closer, &QTimer::timeout, [] {
        if (QWidget *pop = openForm(QStringLiteral("FormPop")))
            pop->close();
    });
    closer.start(10);
    panel.MsgCenter1->click();
    QCOMPARE(opened, 1);
    QVERIFY(panel.MsgCenter1->isHidden());
    QVERIFY(!panel.MsgCenter->isHidden());
    // 150 ticks pass any limit up to 98, yet open nothing more because the promotion already
    // opened; ticks() still counts every one.
    for (int i = 0; i < 150; ++i)
        indicator.onTick(main.AtLogLimit);
    QCOMPARE(opened, 1);
    QCOMPARE(indicator.ticks(), 150);
    // The no-message button opens the promotion again on click.
    panel.MsgCenter->click();
    QCOMPARE(opened, 2);
}

void TestMessages::serviceSlots()
{
    Client client(*m_service);
    FormMain &main = client.open();
    main.Kf->click();
    QVERIFY(main.FrameKf->isVisible() || !main.FrameKf->isHidden());
    ServicePanel &panel = main.servicePanel();
    const auto sent = sentTo(*m_service, QStringLiteral("/api/sys/kflist.asp"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].query, QStringLiteral("sysid=2"));

    int online = 0;
    // There are eight slots: 0 to 5 use one picture set and 6 and 7 the other. Each slot's picture
    // property names online or offline from its agent.
    for (int i = 0; i < 8; ++i) {
        QVERIFY(panel.KfLabel[i]->text().startsWith(QStringLiteral("客服:")));
        QVERIFY(panel.KfLabel[i]->text() != ServicePanel::Placeholder);
        QCOMPARE(panel.KfPic[i]->toolTip(), panel.agentAt(i).contact);
        const QString look = panel.agentAt(i).online ? QStringLiteral("online") : QStringLiteral("offline");
        const QString kind = i < 6 ? QStringLiteral("wangwang") : QStringLiteral("qq");
        QCOMPARE(panel.KfPic[i]->property("picture").toString(),
                 QStringLiteral(":/pictures/kf-%1-%2.svg").arg(kind, look));
        QVERIFY(!panel.KfPic[i]->pixmap().isNull());
        online += panel.agentAt(i).online;
    }
    // The reference service has four agents online, and slot 6 is contact 1002, online.
    QCOMPARE(online, 4);
    QCOMPARE(panel.agentAt(6).contact, QStringLiteral("1002"));
    QVERIFY(panel.agentAt(6).online);

    // Hover shows the hover picture of an online agent; the background restores it.
    const int first = panel.agentAt(0).online ? 0 : 1;
    // A synthetic Enter event drives the hover handling without a real mouse.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(panel.KfPic[first], &enter);
    QCOMPARE(panel.KfPic[first]->property("picture").toString(), QStringLiteral(":/pictures/kf-wangwang-hover.svg"));
    QCOMPARE(panel.KfPic[first]->cursor().shape(), Qt::PointingHandCursor);
    panel.restorePictures();
    QCOMPARE(panel.KfPic[first]->property("picture").toString(), QStringLiteral(":/pictures/kf-wangwang-online.svg"));
}

void TestMessages::partialAgentList()
{
    CannedHttpServer canned;
    // Three agents fill slots 0 to 2, and the reply is encoded with Gbk::encode. The third has
    // kftype 9.
    canned.serve(QStringLiteral("/api/sys/kflist.asp"),
                 Gbk::encode(QStringLiteral("<status>0</status><kf><kfname>甲</kfname><kfvalue>a</kfvalue>"
                                            "<kfonline>1</kfonline><kftype>1</kftype></kf><kf><kfname>乙</kfname>"
                                            "<kfvalue>b</kfvalue><kfonline>0</kfonline><kftype>1</kftype></kf>"
                                            "<kf><kfname>丙</kfname><kfvalue>c</kfvalue><kfonline>1</kfonline>"
                                            "<kftype>9</kftype></kf>")));
    Client client(*m_service);
    client.folder.setHosts(canned.host());
    FormMain &main = client.open();
    ServicePanel &panel = main.servicePanel();
    panel.loadAgents();
    QCOMPARE(panel.KfLabel[0]->text(), QStringLiteral("客服:甲"));
    QCOMPARE(panel.KfLabel[2]->text(), QStringLiteral("客服:丙"));
    // A messenger the client does not know keeps the slot's picture.
    QCOMPARE(panel.KfPic[2]->property("picture").toString(), QStringLiteral(":/pictures/kf-wangwang-offline.svg"));
    // Slots with no agent keep the placeholder label and the default tooltip.
    for (int i = 3; i < 8; ++i) {
        QCOMPARE(panel.KfLabel[i]->text(), ServicePanel::Placeholder);
        QCOMPARE(panel.KfPic[i]->toolTip(), QStringLiteral("联系在线客服"));
    }
}

// A chat opens only for an online agent whose scheme has a handler. With no handler a warning is
// shown instead, and an offline agent opens and warns nothing.
void TestMessages::chats_data()
{
    QTest::addColumn<QString>("agents");
    QTest::addColumn<QString>("scheme"); // the registered handler, "" none
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QString>("message");

    const QString ww = QStringLiteral("<kf><kfname>w</kfname><kfvalue>店小二</kfvalue><kfonline>%1</kfonline>"
                                      "<kftype>1</kftype></kf>");
    const QString qq = QStringLiteral("<kf><kfname>q</kfname><kfvalue>%1</kfvalue><kfonline>%2</kfonline>"
                                      "<kftype>2</kftype></kf>");
    const QString wwMissing = QStringLiteral("未能发起旺旺对话,请先安装最新版旺旺!");
    const QString qqMissing = QStringLiteral("未能发起QQ临时会话,请先安装最新版QQ!");
    // The contact name appears percent-encoded as UTF-8 after the fixed uid part.
    const QString wwChat = QStringLiteral("aliim:sendmsg?uid=cntaobao&touid=cntaobao%E5%BA%97%E5%B0%8F%E4%BA%8C");
    // The second kind's address ends in ServiceAgents::qqNumber of the contact, not the contact
    // itself.
    const QString firstQQ = QStringLiteral("tencent://message/?Menu=yes&uin=") + ServiceAgents::qqNumber("1002");
    const QString secondQQ = QStringLiteral("tencent://message/?Menu=yes&uin=") + ServiceAgents::qqNumber("1003");

    QTest::newRow("wangwang online") << ww.arg(1) << "aliim" << QStringList{wwChat} << "";
    QTest::newRow("wangwang missing") << ww.arg(1) << "" << QStringList{} << wwMissing;
    QTest::newRow("wangwang offline") << ww.arg(0) << "aliim" << QStringList{} << "";
    QTest::newRow("qq 1002") << qq.arg("1002").arg(1) << "tencent" << QStringList{firstQQ} << "";
    QTest::newRow("qq other key") << qq.arg("1003").arg(1) << "tencent" << QStringList{secondQQ} << "";
    QTest::newRow("qq missing") << qq.arg("1002").arg(1) << "" << QStringList{} << qqMissing;
    QTest::newRow("qq offline") << qq.arg("1002").arg(0) << "tencent" << QStringList{} << "";
}

void TestMessages::chats()
{
    QFETCH(QString, agents);
    QFETCH(QString, scheme);
    QFETCH(QStringList, opened);
    QFETCH(QString, message);
    CannedHttpServer canned;
    canned.serve(QStringLiteral("/api/sys/kflist.asp"), Gbk::encode(agents));
    Client client(*m_service);
    client.folder.setHosts(canned.host());
    // An empty scheme leaves the hash empty, so no handler is found.
    auto handlers = std::make_unique<FixedHandlers>();
    if (!scheme.isEmpty())
        handlers->registered.insert(scheme, QStringLiteral("messenger.desktop"));
    client.folder.context.protocolHandlers = std::move(handlers);
    FormMain &main = client.open();
    ServicePanel &panel = main.servicePanel();
    panel.loadAgents();
    // Records are cleared after loading, so only a box raised by the click is counted.
    MessageBox::clearRecords();

    panel.KfPic[0]->clicked();
    QCOMPARE(client.folder.shell().opened, opened);
    const QList<MessageBox::Record> shown = MessageBox::records();
    QCOMPARE(shown.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(shown[0].text, message);
        QCOMPARE(shown[0].title, QStringLiteral("提示"));
        QCOMPARE(shown[0].icon, MessageBox::Warning);
    }
}

void TestMessages::panelToggles()
{
    Client client(*m_service);
    FormMain &main = client.open();
    // Kf toggles the panel, and each opening reloads the agents: open, close, open gives two
    // requests.
    main.Kf->click();
    QVERIFY(!main.FrameKf->isHidden());
    main.Kf->click();
    QVERIFY(main.FrameKf->isHidden());
    main.Kf->click();
    QVERIFY(!main.FrameKf->isHidden());
    QCOMPARE(sentTo(*m_service, QStringLiteral("/api/sys/kflist.asp")).size(), 2); // each opening reloads
    // KfClose hides the panel as well.
    main.servicePanel().KfClose->clicked();
    QVERIFY(main.FrameKf->isHidden());
    // The panel sits above the tool bar, as wide as the order list.
    QCOMPARE(main.FrameKf->x(), main.FrameList->x());
    QCOMPARE(main.FrameKf->width(), main.FrameList->width());
    QVERIFY(main.FrameKf->geometry().bottom() < main.Kf->y());
}

void TestMessages::helpCentre_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("address");
    // Signed in, the help centre is wrapped in the gotxz jump address with user id and token;
    // otherwise it is opened directly on the service host.
    QTest::newRow("signed in") << true << "http://%1/api/user/gotxz.asp?userid=10001&token=tok&jumplink=/umc/helpcenter/";
    QTest::newRow("not signed in") << false << "http://%1/umc/helpcenter/";
}

void TestMessages::helpCentre()
{
    QFETCH(bool, loggedIn);
    QFETCH(QString, address);
    Client client(*m_service);
    if (loggedIn) {
        client.session().SessionUserId = QStringLiteral("10001");
        client.session().SessionToken = QStringLiteral("tok");
    }
    FormMain &main = client.open();
    QCOMPARE(main.servicePanel().Command1->text(), QStringLiteral("建议留言"));
    main.servicePanel().Command1->click();
    QCOMPARE(client.folder.shell().opened, QStringList{address.arg(m_service->host())});
}

void TestMessages::promotionWindow()
{
    Client client(*m_service);
    FormPop form(client.folder.context, nullptr);
    QCOMPARE(form.windowTitle(), QStringLiteral("Marbel活动"));
    QCOMPARE(form.clickUrl(), QStringLiteral("http://%1/umc/mall/detail/index.html?id=20009").arg(m_service->host()));
    // The picture downloads asynchronously, and QTRY waits until its movie runs; exactly one
    // request for it reaches the service.
    QTRY_VERIFY(form.ucAniGIF1->movie() && form.ucAniGIF1->movie()->state() == QMovie::Running);
    QCOMPARE(sentTo(*m_service, QStringLiteral("/static/promo.gif")).size(), 1);
    form.show();
    // A click opens clickUrl() through the shell and hides the window.
    form.ucAniGIF1->clicked();
    QCOMPARE(client.folder.shell().opened, QStringList{form.clickUrl()});
    QVERIFY(!form.isVisible());
}

void TestMessages::brokenPromotionPicture()
{
    CannedHttpServer canned;
    canned.serve(QStringLiteral("/api/sys/popwindow.asp"),
                 "<imgurl>" + canned.url(QStringLiteral("/broken.gif")).toLatin1() + "</imgurl>");
    canned.serve(QStringLiteral("/broken.gif"), "GIF89a this is not a picture");
    Client client(*m_service);
    client.folder.setHosts(canned.host());
    FormPop form(client.folder.context, nullptr);
    // Two requests are expected: the popwindow query and the picture.
    QTRY_COMPARE(canned.requests().size(), 2);
    // The short wait gives any late decoding time to set a movie before the checks.
    QTest::qWait(50);
    // The place stays empty, without a broken picture; a click without an offer only closes.
    QVERIFY(!form.ucAniGIF1->movie());
    QVERIFY(form.ucAniGIF1->pixmap().isNull());
    form.show();
    form.ucAniGIF1->clicked();
    QVERIFY(client.folder.shell().opened.isEmpty());
    QVERIFY(!form.isVisible());
}

void TestMessages::promotionPictureOnlyFromTheWeb_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("file") << "file://";
    QTest::newRow("file, capitals") << "FILE://";
    QTest::newRow("resource") << "qrc:";
}

// The service names a picture on the agent's disk: it is not read or shown.
void TestMessages::promotionPictureOnlyFromTheWeb()
{
    QFETCH(QString, scheme);
    QTemporaryDir disk;
    const QString picture = disk.filePath(QStringLiteral("private.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    // For qrc: the address names a bundled picture instead of the temporary file.
    const QString address = scheme == QLatin1String("qrc:") ? QStringLiteral("qrc:/pictures/detail.svg") : scheme + picture;

    CannedHttpServer canned;
    canned.serve(QStringLiteral("/api/sys/popwindow.asp"), "<imgurl>" + address.toUtf8() + "</imgurl>");
    Client client(*m_service);
    client.folder.setHosts(canned.host());
    FormPop form(client.folder.context, nullptr);
    // Only the popwindow query reaches the canned server. The 200 ms wait gives any local load
    // time to show up as a movie.
    QTRY_COMPARE(canned.requests().size(), 1);
    QTest::qWait(200);
    QVERIFY(!form.ucAniGIF1->movie());
}

// Generates main() for this test class, as in the other two files.
QTEST_MAIN(TestMessages)
#include "test_messages.moc"
