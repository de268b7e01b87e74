// Submitting orders against the reference service: what the confirmation
// dialog is given, the request of each kind as the service received it, the
// handling of each answer, the batch with its pacing, and the key check.

#include "ConfirmationAnswer.h"
#include "ServiceFixture.h"

#include "account/SessionLogin.h"
#include "core/Clock.h"
#include "net/Down.h"
#include "recharge/BatchQueue.h"
#include "recharge/FormConFirm.h"
#include "recharge/SubmitReplies.h"
#include "recharge/Submission.h"
#include "ui/MessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// What the order-list and balance entry points were asked, in order.
struct Recorder
{
    QStringList calls;
    QList<OrderRecord> rows;
    QString balance = QStringLiteral("500.00");

    void attach(AppContext::Hooks &hooks)
    {
        hooks.addSubmittedOrder = [this](const OrderRecord &row) {
            rows << row;
            calls << QStringLiteral("add ") + row.orderid;
        };
        hooks.acceptOrder = [this](const QString &id, const QString &op, const QString &tran) {
            calls << QStringLiteral("accept %1 %2 %3").arg(id, op, tran);
        };
        hooks.removeOrder = [this](const QString &id) { calls << QStringLiteral("remove ") + id; };
        hooks.pollAtNextTick = [this] { calls << QStringLiteral("poll"); };
        hooks.resetNumberFields = [this] { calls << QStringLiteral("reset"); };
        hooks.balanceText = [this] { return balance; };
        hooks.showBalance = [this](const QString &shown) {
            balance = shown;
            calls << QStringLiteral("balance ") + shown;
        };
        hooks.showVerifyCode = [this] { calls << QStringLiteral("verify"); };
        hooks.showSecuritySettings = [this] { calls << QStringLiteral("security"); };
    }
};

Submission::NumberOrder phoneOrder(const QString &number = QStringLiteral("13912345678"))
{
    Submission::NumberOrder order;
    order.fields = {number, QStringLiteral("上海移动"), true, {QStringLiteral("49.50"), QStringLiteral("49.50")}};
    order.amount = QStringLiteral("50");
    order.channel = QStringLiteral("1");
    return order;
}

struct FixedKey final : UsbKey
{
    QByteArray id;
    std::optional<QByteArray> readHardwareId(const QByteArray &) const override
    {
        QByteArray buffer(HardwareIdBufferSize, '\0');
        buffer.replace(0, id.size(), id);
        return buffer;
    }
};
} // namespace

class TestSubmission : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MessageBox::setScripted(true); }
    void init();
    void cleanup();

    void phoneCreditAccepted();
    void requestOfEachKind_data();
    void requestOfEachKind();
    void cancelledSendsNothing();
    void checkFailureSendsNothing();
    void replies_data();
    void replies();
    void phoneVerification_data();
    void phoneVerification();
    void replyDuringReplyWaitsItsTurn();
    void unknownKeysAreLeftAlone();
    void batchOfHundred();
    void batchChecks();
    void batchWaitsForOpenReply();
    void quittingMidBatch();
    void keyBoundAccount();

private:
    Client &loggedIn(const QString &loginName = QStringLiteral("demo"));
    Submission &submission();
    QList<SentRequest> submits() { return sentTo(*m_service, QStringLiteral("/api/order/submit.asp")); }
    QString token() { return m_client->session().SessionToken; }

    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<Client> m_client;
    Recorder m_recorder;
    QPointer<Submission> m_submission;
};

void TestSubmission::init()
{
    MessageBox::clearRecords();
    m_recorder = Recorder();
    m_service = std::make_unique<ServiceProcess>();
    QVERIFY(m_service->start());
}

void TestSubmission::cleanup()
{
    Clock::setNow(QDateTime());
    delete m_submission;
    m_client.reset();
    stopService(m_service);
}

Client &TestSubmission::loggedIn(const QString &loginName)
{
    m_client = std::make_unique<Client>(*m_service);
    m_client->openLoggedIn(loginName);
    m_recorder.attach(m_client->folder.context.hooks);
    return *m_client;
}

Submission &TestSubmission::submission()
{
    if (!m_submission)
        m_submission = new Submission(m_client->folder.context, *m_client->main->Down1, m_client->main);
    return *m_submission;
}

void TestSubmission::phoneCreditAccepted()
{
    loggedIn();
    m_client->folder.context.settings.SePriceAdd = 1;
    ShownDialog shown;
    answerNextDialog(shown);
    QVERIFY(submission().submitPhoneCredit(phoneOrder()));

    QCOMPARE(shown.type, QStringLiteral("上海移动"));
    QCOMPARE(shown.account, QStringLiteral("139-1234-5678"));
    QCOMPARE(shown.amount, QStringLiteral("50 元"));
    QCOMPARE(shown.sellPrice, QStringLiteral("50.00"));
    QVERIFY(!m_client->session().OrderConfirmed);

    QCOMPARE(m_recorder.rows.size(), 1);
    const OrderRecord row = m_recorder.rows.first();
    QCOMPARE(row.orderid.size(), 18);
    QCOMPARE(row.account, QStringLiteral("13912345678"));
    QCOMPARE(row.operators, QStringLiteral("上海移动"));
    QCOMPARE(row.parvalue, QStringLiteral("50"));

    // The reply: the service's product text and order number, the balance, the fields, the poll.
    QTRY_COMPARE(m_recorder.calls.size(), 5);
    QCOMPARE(m_recorder.calls.at(1), QStringLiteral("balance 450.50"));
    QVERIFY(m_recorder.calls.at(2).startsWith(QStringLiteral("accept ") + row.orderid + QStringLiteral(" 上海移动")));
    QCOMPARE(m_recorder.calls.mid(3), (QStringList{"reset", "poll"}));
    QVERIFY(MessageBox::records().isEmpty());
}

void TestSubmission::requestOfEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("shownAccount");

    QTest::newRow("phone credit") << int(SubmitRequest::PhoneCredit)
                                  << "&shoptype=1&account=13912345678&amount=50&seprice=50.00&partner=1"
                                     "&paypass=hidden-16-58fc264a&source=PC&mac=3CD24FB0D6963F7D&ukey="
                                  << "139-1234-5678";
    QTest::newRow("landline") << int(SubmitRequest::PhoneCredit) + 10
                              << "&shoptype=1&account=010-62345678&amount=50&seprice=50.00&partner=1"
                                 "&paypass=hidden-16-58fc264a&source=PC&mac=3CD24FB0D6963F7D&ukey="
                              << "010-62345678";
    QTest::newRow("data pack") << int(SubmitRequest::DataPack)
                               << "&shoptype=4&account=13912345678&amount=50&seprice=50.00&partner=0"
                                  "&paypass=hidden-16-58fc264a&source=PC&mac=3CD24FB0D6963F7D&ukey="
                               << "139-1234-5678";
    QTest::newRow("qq") << int(SubmitRequest::QQProduct)
                        << "&shoptype=2&account=123456&amount=10&seprice=10.00&shopid=201"
                           "&paypass=hidden-16-58fc264a&area=&source=PC&mac=3CD24FB0D6963F7D&ukey="
                        << "123456";
    QTest::newRow("world of warcraft") << int(SubmitRequest::GameCard)
                                       << "&shoptype=3&account=a@b.cn%24abc&amount=15&seprice=15.00&shopid=301"
                                          "&paypass=hidden-16-58fc264a&area=&source=PC&mac=3CD24FB0D6963F7D&ukey="
                                       << "a@b.cn$abc";
    QTest::newRow("game with area") << int(SubmitRequest::GameCard) + 10
                                    << "&shoptype=3&account=%D5%CA%BA%C5&amount=10&seprice=10.00&shopid=303"
                                       "&paypass=hidden-16-58fc264a&area=3031&source=PC&mac=3CD24FB0D6963F7D&ukey="
                                    << "帐号";
}

void TestSubmission::requestOfEachKind()
{
    QFETCH(int, kind);
    QFETCH(QString, tail);
    QFETCH(QString, shownAccount);

    loggedIn();
    ShownDialog shown;
    answerNextDialog(shown);
    Submission &s = submission();
    const PriceState price{QStringLiteral("9.50"), QStringLiteral("9.50")};
    switch (kind) {
    case SubmitRequest::PhoneCredit:
        QVERIFY(s.submitPhoneCredit(phoneOrder()));
        break;
    case SubmitRequest::PhoneCredit + 10:
        QVERIFY(s.submitPhoneCredit(phoneOrder(QStringLiteral("010-62345678"))));
        break;
    case SubmitRequest::DataPack:
        QVERIFY(s.submitDataPack(phoneOrder()));
        break;
    case SubmitRequest::QQProduct:
        QVERIFY(s.submitQQ({{QStringLiteral("123456"), true, QStringLiteral("10"), false, false, price},
                            QStringLiteral("Q币直充"), QStringLiteral("201"), QString()}));
        break;
    case SubmitRequest::GameCard:
        QVERIFY(s.submitGame({{QStringLiteral("abc"), QStringLiteral("15"), false, false, price, QStringLiteral("a@b.cn")},
                              Submission::WorldOfWarcraft, QStringLiteral("301"), QString()}));
        break;
    case SubmitRequest::GameCard + 10:
        QVERIFY(s.submitGame({{QStringLiteral("帐号"), QStringLiteral("10"), true, true, price, QString()},
                              QStringLiteral("盛大一卡通"), QStringLiteral("303"), QStringLiteral("3031")}));
        break;
    }
    QCOMPARE(shown.account, shownAccount);
    QTRY_COMPARE(m_recorder.calls.count(QStringLiteral("poll")), 1);

    const auto sent = submits();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QStringLiteral("GET"));
    const QString orderId = m_recorder.rows.first().orderid;
    QCOMPARE(sent.first().query, QStringLiteral("userid=10001&token=") + loggedSecret(token()) + QStringLiteral("&orderid=") + orderId
                                     + tail);
    if (kind == SubmitRequest::GameCard)
        QCOMPARE(m_recorder.rows.first().account, QStringLiteral("a@b.cn$abc"));
}

void TestSubmission::cancelledSendsNothing()
{
    loggedIn();
    ShownDialog shown;
    answerNextDialog(shown, QString());
    QVERIFY(!submission().submitPhoneCredit(phoneOrder()));
    QVERIFY(shown.opened);
    QVERIFY(m_recorder.calls.isEmpty());
    QCOMPARE(submission().replies().busy(), false);
    QTest::qWait(50);
    QVERIFY(submits().isEmpty());
}

void TestSubmission::checkFailureSendsNothing()
{
    loggedIn();
    m_recorder.balance = QStringLiteral("49.49");
    QVERIFY(!submission().submitPhoneCredit(phoneOrder()));
    QCOMPARE(MessageBox::records().size(), 1);
    QCOMPARE(MessageBox::records().first().title, QStringLiteral("警告"));
    QCOMPARE(MessageBox::records().first().icon, MessageBox::Warning);
    QCOMPARE(MessageBox::records().first().text, QStringLiteral("账户余额可能不足,请先储值!"));
    QVERIFY(!openForm(QStringLiteral("FormConFirm")));
    QVERIFY(m_recorder.calls.isEmpty());
}

void TestSubmission::replies_data()
{
    QTest::addColumn<QString>("setup");  // an account flag or a fault kind of submit.asp
    QTest::addColumn<QStringList>("calls"); // after "add", with ID for the order number
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("balanceBody");

    QTest::newRow("230 accepted, balance refreshed")
        << "force_status=230" << QStringList{"balance 450.50", "reset", "poll"} << "" << QByteArray("UserId=10001&token=");
    QTest::newRow("205 refused, security page")
        << "force_status=205" << QStringList{"remove ID", "security", "reset", "poll"} << "*" << QByteArray();
    QTest::newRow("1 refused") << "paypass=654321" << QStringList{"remove ID", "reset", "poll"} << "*" << QByteArray();
    QTest::newRow("no status") << "fault=error500" << QStringList{"balance 500.00", "reset", "poll"} << ""
                               << QByteArray("UserId = 10001&token=");
    QTest::newRow("no answer") << "fault=drop" << QStringList{"balance 500.00", "reset", "poll"} << ""
                               << QByteArray("UserId = 10001&token=");
}

void TestSubmission::replies()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, calls);
    QFETCH(QString, message);
    QFETCH(QByteArray, balanceBody);

    loggedIn();
    if (setup.startsWith(QLatin1String("fault=")))
        // count=3: the network layer retries a GET whose connection closed at once.
        m_service->admin(QStringLiteral("faults?path=/api/order/submit.asp&count=3&kind=") + setup.mid(6));
    else
        setAccount(*m_service, QStringLiteral("demo"), setup);
    ShownDialog shown;
    answerNextDialog(shown);
    QVERIFY(submission().submitPhoneCredit(phoneOrder()));
    const QString id = m_recorder.rows.first().orderid;
    QTRY_COMPARE(m_recorder.calls.count(QStringLiteral("poll")), 1);

    QStringList expected{QStringLiteral("add ") + id};
    for (const QString &call : calls)
        expected << QString(call).replace(QLatin1String("ID"), id);
    QCOMPARE(m_recorder.calls, expected);

    if (message.isEmpty()) {
        QVERIFY(MessageBox::records().isEmpty());
    } else {
        QCOMPARE(MessageBox::records().size(), 1);
        QCOMPARE(MessageBox::records().first().icon, MessageBox::Critical);
        QCOMPARE(MessageBox::records().first().title, QStringLiteral("失败"));
        QVERIFY(!MessageBox::records().first().text.isEmpty());
    }
    const auto balanceCalls = sentTo(*m_service, QStringLiteral("/api/user/balance.asp"));
    if (balanceBody.isEmpty()) {
        QVERIFY(balanceCalls.isEmpty());
    } else {
        QCOMPARE(balanceCalls.size(), 1);
        QCOMPARE(balanceCalls.first().method, QStringLiteral("POST"));
        QCOMPARE(balanceCalls.first().body, balanceBody + loggedSecret(token()).toLatin1());
    }
}

void TestSubmission::phoneVerification_data()
{
    QTest::addColumn<bool>("send");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestSubmission::phoneVerification()
{
    QFETCH(bool, send);

    loggedIn();
    setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("force_status=222"));
    MessageBox::setNextAnswer(send ? MessageBox::Yes : MessageBox::No);
    ShownDialog shown;
    answerNextDialog(shown);
    QVERIFY(submission().submitPhoneCredit(phoneOrder()));
    const QString id = m_recorder.rows.first().orderid;
    QTRY_COMPARE(m_recorder.calls.count(QStringLiteral("poll")), 1);

    const QStringList tail = send ? QStringList{"verify", "reset", "poll"} : QStringList{"reset", "poll"};
    QCOMPARE(m_recorder.calls, QStringList{QStringLiteral("add ") + id} + tail);
    const auto records = MessageBox::records();
    QCOMPARE(records.first().title, QStringLiteral("安全提示"));
    QCOMPARE(records.first().icon, MessageBox::Critical);
    QCOMPARE(records.first().buttons, MessageBox::YesNo);
    const auto sms = sentTo(*m_service, QStringLiteral("/api/user/smscheck.asp"));
    QCOMPARE(sms.size(), send ? 1 : 0);
    if (send) {
        QCOMPARE(sms.first().body, QByteArray("UserId=10001&token=") + loggedSecret(token()).toLatin1());
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(1).text, QStringLiteral("验证码发送成功"));
        QCOMPARE(records.at(1).title, QStringLiteral("提示"));
    }
}

void TestSubmission::replyDuringReplyWaitsItsTurn()
{
    ClientFolder folder;
    m_recorder.attach(folder.context.hooks);
    SubmitReplies replies(folder.context, nullptr);
    bool injected = false;
    // The second answer arrives while the first one's message box is open.
    folder.context.hooks.removeOrder = [&](const QString &id) {
        m_recorder.calls << QStringLiteral("remove ") + id;
        if (!injected) {
            injected = true;
            replies.HandleSubmitReply(QStringLiteral("<status>1</status><msg>B</msg>"), QStringLiteral("B"));
            QVERIFY(replies.busy());
        }
    };
    int idle = 0;
    connect(&replies, &SubmitReplies::idle, this, [&idle] { ++idle; });
    replies.HandleSubmitReply(QStringLiteral("<status>1</status><msg>A</msg>"), QStringLiteral("A"));

    QCOMPARE(m_recorder.calls, (QStringList{"remove A", "reset", "poll", "remove B", "reset", "poll"}));
    QCOMPARE(MessageBox::records().size(), 2);
    QCOMPARE(MessageBox::records().at(0).text, QStringLiteral("A"));
    QCOMPARE(MessageBox::records().at(1).text, QStringLiteral("B"));
    QCOMPARE(idle, 1);
    QVERIFY(!replies.busy());
}

void TestSubmission::unknownKeysAreLeftAlone()
{
    loggedIn();
    submission();
    emit m_client->main->Down1->SubmitOrder(QStringLiteral("<status>1</status><msg>x</msg>"),
                                           QStringLiteral("123456789012345678"));
    QVERIFY(m_recorder.calls.isEmpty());
    QVERIFY(MessageBox::records().isEmpty());
}

void TestSubmission::batchOfHundred()
{
    loggedIn();
    setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("balance=2000"));
    m_recorder.balance = QStringLiteral("2000.00");
    Clock::setNow(QDateTime(QDate::currentDate(), QTime(10, 20, 30, 456)));
    QStringList numbers;
    for (int i = 0; i < 100; ++i)
        numbers << QStringLiteral("139123456%1").arg(i, 2, 10, QLatin1Char('0'));
    int cleared = 0;
    Submission &s = submission();
    s.clearBatchBox = [&cleared] { ++cleared; };
    ShownDialog shown;
    answerNextDialog(shown);
    QVERIFY(s.submitBatch({numbers.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), 100, QStringLiteral("10"),
                           QStringLiteral("1000")}));
    QCOMPARE(shown.type, QStringLiteral("批量充值"));
    QCOMPARE(shown.account, QStringLiteral("100个号码"));
    QCOMPARE(shown.amount, QStringLiteral("1000 元"));
    QCOMPARE(shown.sellPrice, QStringLiteral("1000.00"));
    QCOMPARE(cleared, 1);

    // One line now, the next when a second has passed.
    BatchQueue &batch = s.batch();
    QCOMPARE(m_recorder.rows.size(), 1);
    QVERIFY(batch.TimerBatch->isActive());
    QCOMPARE(batch.TimerBatch->interval(), 1000);
    QTest::qWait(20);
    QCOMPARE(m_recorder.rows.size(), 1);

    // A second batch cannot start while this one runs.
    QVERIFY(!s.submitBatch({numbers.first(), 1, QStringLiteral("10"), QStringLiteral("10")}));
    QCOMPARE(MessageBox::records().last().title, QStringLiteral("警告"));

    for (int i = 1; i < 100; ++i)
        QMetaObject::invokeMethod(batch.TimerBatch, "timeout");
    QVERIFY(batch.running());
    QMetaObject::invokeMethod(batch.TimerBatch, "timeout");
    QVERIFY(!batch.running());

    QTRY_COMPARE(m_recorder.calls.count(QStringLiteral("poll")), 100);
    // The service logs requests as they arrive, which need not be the order they were sent in.
    QStringList sent;
    for (const SentRequest &request : submits())
        sent << request.query;
    QCOMPARE(sent.size(), 100);
    std::sort(sent.begin(), sent.end(), [](const QString &a, const QString &b) {
        return a.section(QLatin1String("&orderid="), 1) < b.section(QLatin1String("&orderid="), 1);
    });
    for (int i = 0; i < 100; ++i) {
        const QString id = m_recorder.rows.at(i).orderid;
        QCOMPARE(id, QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                         + QStringLiteral("10203056") + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
        QCOMPARE(m_recorder.rows.at(i).account, numbers.at(i));
        QCOMPARE(m_recorder.rows.at(i).operators, QStringLiteral("批量充值"));
        QCOMPARE(sent.at(i), QStringLiteral("userid=10001&token=%1&orderid=%2&shoptype=1&account=%3&amount=10"
                                                  "&partner=0&paypass=hidden-16-58fc264a&source=PC"
                                                  "&mac=3CD24FB0D6963F7D&ukey=")
                                       .arg(loggedSecret(token()), id, numbers.at(i)));
    }
    QCOMPARE(MessageBox::records().size(), 1);
}

void TestSubmission::batchChecks()
{
    loggedIn();
    Submission &s = submission();
    QString selected;
    s.selectBatchLine = [&selected](const QString &line) { selected = line; };

    // 101 numbers, a 10-digit line, a balance below the total answered No.
    QVERIFY(!s.submitBatch({QStringLiteral("13912345678"), 101, QStringLiteral("10"), QStringLiteral("1010")}));
    QVERIFY(!s.submitBatch({QStringLiteral("13912345678\r\n1391234567\r\n13912345679"), 2, QStringLiteral("10"),
                            QStringLiteral("20")}));
    QCOMPARE(selected, QStringLiteral("1391234567"));
    MessageBox::setNextAnswer(MessageBox::No);
    QVERIFY(!s.submitBatch({QStringLiteral("13912345678"), 1, QStringLiteral("500"), QStringLiteral("600")}));

    QStringList texts;
    for (const auto &record : MessageBox::records())
        texts << record.text;
    QCOMPARE(texts, (QStringList{"超出最大单次提交订单笔数", "充值号码格式不正确", "账户余额可能不足,是否仍然要进行充值?"}));
    QCOMPARE(MessageBox::records().last().icon, MessageBox::Question);
    QCOMPARE(MessageBox::records().last().title, QStringLiteral("提示"));
    QVERIFY(m_recorder.calls.isEmpty());
    QVERIFY(!s.batch().running());
}

void TestSubmission::batchWaitsForOpenReply()
{
    loggedIn();
    setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("paypass=654321"));
    Submission &s = submission();
    BatchQueue &batch = s.batch();
    int sentWhileBoxOpen = -1;
    // The timer fires while the first line's failure box is open.
    m_client->folder.context.hooks.removeOrder = [&](const QString &) {
        if (sentWhileBoxOpen < 0) {
            QMetaObject::invokeMethod(batch.TimerBatch, "timeout");
            sentWhileBoxOpen = int(m_recorder.rows.size());
        }
    };
    ShownDialog shown;
    answerNextDialog(shown);
    QVERIFY(s.submitBatch({QStringLiteral("13912345678\n13912345679\n13912345671"), 3, QStringLiteral("10"),
                           QStringLiteral("30")}));
    QTRY_VERIFY(sentWhileBoxOpen >= 0);
    QCOMPARE(sentWhileBoxOpen, 1);
    // Once the box is closed the held line goes out.
    QCOMPARE(m_recorder.rows.size(), 2);
    QCOMPARE(batch.waitingLines(), 1);
}

void TestSubmission::quittingMidBatch()
{
    loggedIn();
    Submission &s = submission();
    ShownDialog shown;
    answerNextDialog(shown);
    QVERIFY(s.submitBatch({QStringLiteral("13912345678\n13912345679\n13912345671"), 3, QStringLiteral("10"),
                           QStringLiteral("30")}));
    QCOMPARE(m_recorder.rows.size(), 1);
    delete m_client->main;
    QTest::qWait(1200);
    QCOMPARE(m_recorder.rows.size(), 1);
    QVERIFY(submits().size() <= 1);
}

void TestSubmission::keyBoundAccount()
{
    loggedIn(QStringLiteral("13800138000"));
    QCOMPARE(m_client->session().VardoBindState, QStringLiteral("1"));

    // No key: refused before the dialog.
    QVERIFY(!submission().submitPhoneCredit(phoneOrder()));
    QCOMPARE(MessageBox::records().size(), 1);
    QCOMPARE(MessageBox::records().first().text, QStringLiteral("未插入正确的Vardo!"));

    // The bound key plugged in: its id goes with the order, which the service accepts.
    auto key = std::make_unique<FixedKey>();
    key->id = "TOVALU-DEMO-KEY-0000000000000001";
    m_client->folder.context.usbKey = std::move(key);
    ShownDialog shown;
    answerNextDialog(shown);
    QVERIFY(submission().submitPhoneCredit(phoneOrder()));
    QTRY_COMPARE(m_recorder.calls.count(QStringLiteral("poll")), 1);
    QVERIFY(submits().first().query.endsWith(QStringLiteral("&ukey=TOVALU-DEMO-KEY-0000000000000001")));
    QVERIFY(m_recorder.calls.at(1).startsWith(QStringLiteral("balance ")));
    QCOMPARE(MessageBox::records().size(), 1);
}

QTEST_MAIN(TestSubmission)
#include "test_submission.moc"
