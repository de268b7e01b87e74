// Submitting orders against the reference service: what the confirmation
// dialog is given, the request of each kind as the service received it, the
// handling of each answer, the batch with its pacing, and the key check.

#include "ConfirmationAnswer.h"
#include "ServiceFixture.h"

#include "account/AccountPanel.h"
#include "account/FormLogin.h"
#include "account/SessionLogin.h"
#include "app/FormTray.h"
#include "core/Clock.h"
#include "orders/OrderList.h"
#include "orders/OrderListModel.h"
#include "net/Down.h"
#include "recharge/BatchBox.h"
#include "recharge/BatchFrame.h"
#include "recharge/BatchQueue.h"
#include "recharge/FormConFirm.h"
#include "recharge/NumberField.h"
#include "recharge/PhoneCreditFrame.h"
#include "recharge/RechargePanel.h"
#include "recharge/SubmitReplies.h"
#include "recharge/Submission.h"
#include "ui/ClickableLabel.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {
// What the order list, the balance, the number fields and two windows were
// asked, in order; the rest goes on to the main window while there is one,
// and the notice window stays shut.
struct Recorder : MainWindowRoles
{
    // Each role call is recorded as a short tag such as "add <id>", "accept <id> <op> <tran>",
    // "remove <id>", "balance <text>", "reset", "poll", "verify" or "security". Tests compare the
    // whole sequence.
    QStringList calls;
    QList<OrderRecord> rows;
    // balanceText returns this, so the submit checks compare prices against it.
    // checkFailureSendsNothing lowers it to 49.49, just below phoneOrder's 49.50, and showBalance
    // overwrites it.
    QString balance = QStringLiteral("500.00");
    // Runs after a removal is recorded.
    std::function<void(const QString &orderId)> whileRemoving;

    // Sets main first, then registers itself for the windows, order list, balance and
    // recharge-frame roles, so that context calls made by Submission and SubmitReplies land here.
    // window may be null, as in replyDuringReplyWaitsItsTurn.
    void attach(AppContext &context, FormMain *window)
    {
        main = window;
        context.windows.provide(*this);
        context.orderList.provide(*this);
        context.balance.provide(*this);
        context.rechargeFrames.provide(*this);
    }

    // The full record is kept so that tests can check its fields, not just the order id.
    void addSubmittedOrder(const OrderRecord &row) override
    {
        rows << row;
        calls << QStringLiteral("add ") + row.orderid;
    }
    // A value the reply lacks shows as "-".
    void acceptOrder(const QString &id, const std::optional<QString> &op, const std::optional<QString> &tran) override
    {
        calls << QStringLiteral("accept %1 %2 %3").arg(id, op.value_or(QStringLiteral("-")),
                                                      tran.value_or(QStringLiteral("-")));
    }
    // whileRemoving runs from inside the reply handling, before that handling returns. This lets a
    // test deliver a second reply or fire the batch timer while a failure box is still pending.
    void removeOrder(const QString &id) override
    {
        calls << QStringLiteral("remove ") + id;
        if (whileRemoving)
            whileRemoving(id);
    }
    void pollAtNextTick() override { calls << QStringLiteral("poll"); }
    // The number is dropped; only the fact of the call is recorded, as "reset".
    void clearAnsweredNumber(const QString &) override { calls << QStringLiteral("reset"); }
    QString balanceText() const override { return balance; }
    // Only the shown text is kept; the numeric second argument is ignored.
    void showBalance(const QString &shown, quint64) override
    {
        balance = shown;
        calls << QStringLiteral("balance ") + shown;
    }
    void showVerifyCode() override { calls << QStringLiteral("verify"); }
    void showSecuritySettings() override { calls << QStringLiteral("security"); }
    void showNotice() override {}
};

// Builds a phone order with the operator text 上海移动, a price pair of 49.50, amount "50" and channel
// "1". For example, the 500.00 starting balance less 49.50 gives the "balance 450.50" that
// phoneCreditAccepted expects.
Submission::NumberOrder phoneOrder(const QString &number = QStringLiteral("13912345678"))
{
    Submission::NumberOrder order;
    order.fields = {number, QStringLiteral("上海移动"), true, {QStringLiteral("49.50"), QStringLiteral("49.50")}};
    order.amount = QStringLiteral("50");
    order.channel = QStringLiteral("1");
    return order;
}

// Simulates a plugged-in key. It always answers with a zero-filled buffer of HardwareIdBufferSize
// bytes that begins with id, whatever is asked.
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

// init starts a fresh reference service for each test and resets the recorder. Each test then
// builds a client with loggedIn, which attaches the recorder, or with mainWindow, which leaves the
// real window's roles in place. cleanup undoes the clock, the submission, the client and the
// service, in that order.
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
    void replyTagsMissing_data();
    void replyTagsMissing();
    void replyDuringReplyWaitsItsTurn();
    void unknownKeysAreLeftAlone();
    void batchOfHundred();
    void batchChecks();
    void batchWaitsForOpenReply();
    void quittingMidBatch();
    void batchEndsWithItsSession_data();
    void batchEndsWithItsSession();
    void repliesStayWithTheirSession();
    void quitQuestionTellsOfWaitingLines_data();
    void quitQuestionTellsOfWaitingLines();
    void keyBoundAccount();

private:
    // The main window's own recharge frames, the demo account logged in.
    FormMain &mainWindow();
    // Confirms a batch of these numbers through the batch frame; its timer is
    // stopped, so a further line goes out only when the test fires it.
    BatchQueue &confirmBatch(FormMain &main, const QStringList &numbers);
    // "切换帐号" from the tray, then a login as another account in the dialog.
    void switchAccount(FormMain &main, const QString &loginName, const QString &userId = QStringLiteral("10002"));
    // Replaces any earlier client, logs in and points the new context's roles at the recorder.
    Client &loggedIn(const QString &loginName = QStringLiteral("demo"));
    // Created on first use, bound to the main window's Down1 and parented to that window. It is
    // therefore destroyed with the window, which the QPointer member tracks.
    Submission &submission();
    // The requests the service logged for the submit path, as it received them.
    QList<SentRequest> submits() { return sentTo(*m_service, QStringLiteral("/api/order/submit.asp")); }
    QString token() { return m_client->session().SessionToken; }

    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<Client> m_client;
    // Held by value and reassigned in init, which empties calls, rows and whileRemoving and
    // restores the 500.00 balance.
    Recorder m_recorder;
    QPointer<Submission> m_submission;
};

void TestSubmission::init()
{
    MessageBox::clearRecords();
    m_recorder = Recorder();
    m_service = std::make_unique<ServiceProcess>();
    // A failed start fails the test in init, before any test body runs.
    QVERIFY(m_service->start());
}

void TestSubmission::cleanup()
{
    // Passes a null QDateTime to Clock::setNow, replacing the fixed time batchOfHundred sets,
    // before the next test.
    Clock::setNow(QDateTime());
    // Deleting through the QPointer does nothing if the main window has already taken the
    // submission down with it.
    delete m_submission;
    m_client.reset();
    stopService(m_service);
}

Client &TestSubmission::loggedIn(const QString &loginName)
{
    m_client = std::make_unique<Client>(*m_service);
    m_client->openLoggedIn(loginName);
    m_recorder.attach(m_client->folder.context, m_client->main);
    return *m_client;
}

Submission &TestSubmission::submission()
{
    if (!m_submission)
        m_submission = new Submission(m_client->folder.context, *m_client->main->Down1, m_client->main);
    return *m_submission;
}

// The confirmation dialog gets the operator, the number grouped 3-4-4, the amount with its unit
// and a sell price of "50.00". The row is added before the reply arrives. The reply then produces,
// in order, balance, accept, reset and poll, and no message box is shown.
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
    // 18 characters: an eight-digit date followed by ten digits derived from the time and a
    // sequence number, as batchOfHundred spells out.
    QCOMPARE(row.orderid.size(), 18);
    QCOMPARE(row.account, QStringLiteral("13912345678"));
    QCOMPARE(row.operators, QStringLiteral("上海移动"));
    QCOMPARE(row.parvalue, QStringLiteral("50"));

    // The reply: the service's product text and order number, the balance, the fields, the poll.
    QTRY_COMPARE(m_recorder.calls.size(), 5);
    // 450.50 is the 500.00 starting balance less the 49.50 in phoneOrder's price pair.
    QCOMPARE(m_recorder.calls.at(1), QStringLiteral("balance 450.50"));
    QVERIFY(m_recorder.calls.at(2).startsWith(QStringLiteral("accept ") + row.orderid + QStringLiteral(" 上海移动")));
    QCOMPARE(m_recorder.calls.mid(3), (QStringList{"reset", "poll"}));
    QVERIFY(MessageBox::records().isEmpty());
}

// kind holds a SubmitRequest value. The +10 variants mark a second case of the same kind (the
// landline and the game with an area), which the switch tells apart. tail is the query after the
// order id. In every row seprice follows the amount, not the price pair. partner is 1 for phone
// credit and 0 for data packs.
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

// Exactly one GET must reach submit.asp. Its query starts with the user id, the token as
// loggedSecret shows it, and the recorded order id, followed by the row's tail.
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
    // Only the first game row joins the e-mail and the account with '$' in the stored row,
    // matching the %24 sent in the query.
    if (kind == SubmitRequest::GameCard)
        QCOMPARE(m_recorder.rows.first().account, QStringLiteral("a@b.cn$abc"));
}

// An empty answer cancels the dialog. The order is never recorded, the reply handler is not busy,
// and after a 50 ms wait still no request has reached the service.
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

// A balance of 49.49 is below the 49.50 price, so a warning is shown and the confirmation dialog
// never opens.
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

// setup is either an account flag for setAccount or a submit.asp fault. message is empty for no
// box, "*" for a critical failure box with any text, and "?" for the unanswered warning. An empty
// balanceBody means that no balance request may be sent.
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
    // "?": the agent is told that the answer did not arrive.
    QTest::newRow("no status") << "fault=error500" << QStringList{"balance 500.00", "reset", "poll"} << "?"
                               << QByteArray("UserId = 10001&token=");
    QTest::newRow("no answer") << "fault=drop" << QStringList{"balance 500.00", "reset", "poll"} << "?"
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

    // ID in the row's calls stands for the order number, replaced here by the recorded one.
    QStringList expected{QStringLiteral("add ") + id};
    for (const QString &call : calls)
        expected << QString(call).replace(QLatin1String("ID"), id);
    QCOMPARE(m_recorder.calls, expected);

    if (message.isEmpty()) {
        QVERIFY(MessageBox::records().isEmpty());
    } else if (message == QLatin1String("?")) {
        QCOMPARE(MessageBox::records().size(), 1);
        QCOMPARE(MessageBox::records().first().icon, MessageBox::Warning);
        QCOMPARE(MessageBox::records().first().text, SubmitReplies::UnansweredText.arg(QStringLiteral("13912345678")));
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
        // The balance request body ends with the token exactly as loggedSecret shows it.
        QCOMPARE(balanceCalls.first().body, balanceBody + loggedSecret(token()).toLatin1());
    }
}

void TestSubmission::phoneVerification_data()
{
    QTest::addColumn<bool>("send");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// Status 222 raises a Yes/No critical box. Yes shows the verify window, posts smscheck.asp and
// reports the code as sent in a second box. No only resets and polls.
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

// An accepted order's row takes the service's product text and order number;
// a tag the reply lacks leaves its cell as it was.
void TestSubmission::replyTagsMissing_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("tranId");
    QTest::newRow("both") << "<status>0</status><operator>上海移动快充</operator><tranid>777</tranid>"
                          << "上海移动快充" << "777";
    QTest::newRow("no operator") << "<status>0</status><tranid>777</tranid>" << "上海移动" << "777";
    QTest::newRow("no tranid") << "<status>0</status><operator>上海移动快充</operator>" << "上海移动快充" << "5";
    QTest::newRow("neither") << "<status>0</status><balance>1.00</balance>" << "上海移动" << "5";
}

// Adds a row with tranid "5" and the operator 上海移动, then feeds the reply straight to a new
// SubmitReplies. The cells are then read from the main window's real order list, which mainWindow
// leaves in place.
void TestSubmission::replyTagsMissing()
{
    QFETCH(QString, reply);
    QFETCH(QString, product);
    QFETCH(QString, tranId);
    FormMain &main = mainWindow();
    OrderRecord row;
    row.orderid = QStringLiteral("201612020905301234");
    row.account = QStringLiteral("13912345678");
    row.operators = QStringLiteral("上海移动");
    row.parvalue = QStringLiteral("50");
    row.tranid = QStringLiteral("5");
    m_client->folder.context.orderList->addSubmittedOrder(row);

    SubmitReplies replies(m_client->folder.context, &main);
    replies.HandleSubmitReply(reply, row.orderid, {m_client->session().key(), row.account, 0});
    OrderListModel &rows = *main.orderList()->model();
    QCOMPARE(rows.cell(0, OrderListModel::Product), product);
    QCOMPARE(rows.cell(0, OrderListModel::TranId), tranId);
}

// Uses no service or client: a bare folder with the recorder attached and no main window. Reply B
// arrives while reply A is still inside removeOrder. B is held, marked by busy(), and handled
// fully after A, so the calls come out A's three and then B's three, and idle is emitted once,
// after both.
void TestSubmission::replyDuringReplyWaitsItsTurn()
{
    ClientFolder folder;
    m_recorder.attach(folder.context, nullptr);
    SubmitReplies replies(folder.context, nullptr);
    bool injected = false;
    // The second answer arrives while the first one's message box is open.
    m_recorder.whileRemoving = [&](const QString &) {
        if (!injected) {
            injected = true;
            replies.HandleSubmitReply(QStringLiteral("<status>1</status><msg>B</msg>"), QStringLiteral("B"), {});
            QVERIFY(replies.busy());
        }
    };
    int idle = 0;
    connect(&replies, &SubmitReplies::idle, this, [&idle] { ++idle; });
    replies.HandleSubmitReply(QStringLiteral("<status>1</status><msg>A</msg>"), QStringLiteral("A"), {});

    QCOMPARE(m_recorder.calls, (QStringList{"remove A", "reset", "poll", "remove B", "reset", "poll"}));
    QCOMPARE(MessageBox::records().size(), 2);
    QCOMPARE(MessageBox::records().at(0).text, QStringLiteral("A"));
    QCOMPARE(MessageBox::records().at(1).text, QStringLiteral("B"));
    QCOMPARE(idle, 1);
    QVERIFY(!replies.busy());
}

// A reply for an order id that this Submission never sent produces no call and no box.
void TestSubmission::unknownKeysAreLeftAlone()
{
    loggedIn();
    submission();
    emit m_client->main->Down1->SubmitOrder(QStringLiteral("<status>1</status><msg>x</msg>"),
                                           QStringLiteral("123456789012345678"));
    QVERIFY(m_recorder.calls.isEmpty());
    QVERIFY(MessageBox::records().isEmpty());
}

// Sends 100 numbers, 13912345600 to 13912345699, as lines separated by CRLF with a trailing CRLF.
// The confirmation shows the count and the 1000 total, and the batch box is cleared once. The
// first line goes out on confirmation and each further line on a 1000 ms tick. Batch requests
// carry no seprice field.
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
    // Sorted by the text after "&orderid=". Each id differs from the others only in its final two
    // digits, the line index, so text order is line order.
    std::sort(sent.begin(), sent.end(), [](const QString &a, const QString &b) {
        return a.section(QLatin1String("&orderid="), 1) < b.section(QLatin1String("&orderid="), 1);
    });
    for (int i = 0; i < 100; ++i) {
        const QString id = m_recorder.rows.at(i).orderid;
        // With the clock at 10:20:30.456, line i's id is today's date, then "10203056", then i as
        // two digits.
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

// Three refusals, each before anything is sent. The first has a count over 100. The second has a
// ten-digit line, which is handed to selectBatchLine even though the count given is 2. The third
// has a 600 total above the 500.00 balance, with the Question box answered No.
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

// With the pay password refused, each reply removes its order and shows a failure box. The timer
// fired during the first box sends nothing, so rows stays at 1. Once the box closes the held line
// goes out, leaving one line waiting.
void TestSubmission::batchWaitsForOpenReply()
{
    loggedIn();
    setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("paypass=654321"));
    Submission &s = submission();
    BatchQueue &batch = s.batch();
    int sentWhileBoxOpen = -1;
    // The timer fires while the first line's failure box is open.
    m_recorder.whileRemoving = [&](const QString &) {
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

// After the main window is deleted, no line is recorded in 1.2 s, which is longer than one 1000 ms
// tick. The first request may or may not have reached the service by then.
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

// Does not attach the recorder, so the context keeps the real window's order list and panels.
// Failing to activate the window only logs a warning.
FormMain &TestSubmission::mainWindow()
{
    m_client = std::make_unique<Client>(*m_service);
    FormMain &main = m_client->openLoggedIn();
    main.show();
    main.activateWindow();
    if (!QTest::qWaitForWindowActive(&main))
        qWarning("main window not active");
    return main;
}

// Switches the phone frame to batch mode, types the numbers separated by Return and clicks
// CommandPl with the dialog answered. The first line goes out on confirmation. The timer is then
// stopped, so later lines go out only when the test fires it.
BatchQueue &TestSubmission::confirmBatch(FormMain &main, const QStringList &numbers)
{
    BatchFrame &frame = *main.recharge().batch.build();
    main.recharge().phone->SwitchPL->click();
    QTest::mouseClick(frame.PlMobile->viewport(), Qt::LeftButton);
    for (const QString &number : numbers) {
        if (number != numbers.first())
            QTest::keyClick(frame.PlMobile, Qt::Key_Return);
        QTest::keyClicks(frame.PlMobile, number);
    }
    ShownDialog shown;
    answerNextDialog(shown);
    QTest::mouseClick(frame.CommandPl, Qt::LeftButton);
    if (!shown.opened)
        qWarning("the batch was not confirmed");
    BatchQueue &batch = *main.findChild<BatchQueue *>();
    batch.TimerBatch->stop();
    return batch;
}

// The password is the same for every account. The login must end with the session holding userId.
void TestSubmission::switchAccount(FormMain &main, const QString &loginName, const QString &userId)
{
    main.formTray()->MenuChange->trigger();
    auto *dialog = static_cast<FormLogin *>(openForm(QStringLiteral("FormLogin")));
    QVERIFY(dialog);
    dialog->LoginName->setText(loginName);
    dialog->PassWord->setText(QStringLiteral("123456"));
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    QCOMPARE(m_client->session().SessionUserId, userId);
}

void TestSubmission::batchEndsWithItsSession_data()
{
    QTest::addColumn<QString>("loginName");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("told");
    // told is a format string whose %1 receives the number of lines sent back.
    QTest::newRow("another account") << "13800138000" << "10002" << Submission::BatchLinesReturnedText;
    QTest::newRow("the same account again") << "demo" << "10001" << Submission::BatchLinesReturnedAfterReloginText;
}

// A batch belongs to the session that confirmed it: once another login has
// succeeded, no further line goes out; the agent is told how many were not
// sent and whose login ended the batch, and they are back in the batch box.
void TestSubmission::batchEndsWithItsSession()
{
    // Confirms five numbers, and the first goes out under the demo token. After the switch, two
    // timer fires send nothing more and end the batch. A single box reports 4 lines, and the four
    // remaining numbers are back in the box, separated by '\n', with the count label at 4.
    QFETCH(QString, loginName);
    QFETCH(QString, userId);
    QFETCH(QString, told);
    FormMain &main = mainWindow();
    const QString demoToken = token();
    const QStringList numbers{"13912345671", "13912345672", "13912345673", "13912345674", "13912345675"};
    BatchQueue &batch = confirmBatch(main, numbers);
    QTRY_COMPARE(submits().size(), 1);

    switchAccount(main, loginName, userId);
    MessageBox::clearRecords();
    QMetaObject::invokeMethod(batch.TimerBatch, "timeout");
    QMetaObject::invokeMethod(batch.TimerBatch, "timeout");

    QVERIFY(!batch.running());
    QTest::qWait(200);
    const QList<SentRequest> sent = submits();
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent.first().query.startsWith(QStringLiteral("userid=10001&token=") + loggedSecret(demoToken)));
    QCOMPARE(MessageBox::records().size(), 1);
    QCOMPARE(MessageBox::records().first().text, told.arg(4));
    BatchFrame &frame = *main.recharge().batch.build();
    QCOMPARE(frame.PlMobile->toPlainText(), numbers.mid(1).join(QLatin1Char('\n')));
    QCOMPARE(frame.CountNum->text(), QStringLiteral("4"));
}

// The answer to an order of the account logged in before is not shown to
// the one logged in now: its balance does not reach the panel.
void TestSubmission::repliesStayWithTheirSession()
{
    // The slow fault holds the submit reply for 2000 ms while the account is switched. When Down1
    // has no reads left, the panel still shows the new account's 120.00 and no box has been shown.
    FormMain &main = mainWindow();
    PhoneCreditFrame &phone = *main.recharge().phone;
    phone.Mobile->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(phone.Mobile, QStringLiteral("13912345678"));
    phone.ComboAmount->setFocus(Qt::MouseFocusReason);
    m_service->admin(QStringLiteral("faults?path=/api/order/submit.asp&kind=slow&delay_ms=2000"));
    ShownDialog shown;
    answerNextDialog(shown);
    QTest::mouseClick(phone.CommandMb, Qt::LeftButton);
    QVERIFY(shown.opened);

    switchAccount(main, QStringLiteral("13800138000"));
    AccountPanel &panel = main.accountPanel();
    QCOMPARE(panel.UserBalance->text(), QStringLiteral("120.00"));
    MessageBox::clearRecords();
    QTRY_COMPARE(main.Down1->outstandingReads(), 0);
    QCOMPARE(submits().size(), 1);
    QCOMPARE(panel.UserBalance->text(), QStringLiteral("120.00"));
    QVERIFY(MessageBox::records().isEmpty());
}

void TestSubmission::quitQuestionTellsOfWaitingLines_data()
{
    QTest::addColumn<bool>("fromTray");
    QTest::addColumn<bool>("quit");
    QTest::newRow("close box, 否") << false << false;
    QTest::newRow("close box, 是") << false << true;
    QTest::newRow("tray menu, 否") << true << false;
    QTest::newRow("tray menu, 是") << true << true;
}

// Quitting mid-batch asks first, also from the tray menu, and says how many
// lines are waiting; no line goes out while the question is open.
void TestSubmission::quitQuestionTellsOfWaitingLines()
{
    QFETCH(bool, fromTray);
    QFETCH(bool, quit);
    FormMain &main = mainWindow();
    BatchQueue &batch = confirmBatch(main, {"13912345671", "13912345672", "13912345673"});
    MessageBox::clearRecords();
    int waitingWhileAsked = -1;
    MessageBox::setWhileShown([&] {
        QMetaObject::invokeMethod(batch.TimerBatch, "timeout");
        waitingWhileAsked = batch.waitingLines();
    });
    MessageBox::setNextAnswer(quit ? MessageBox::Yes : MessageBox::No);
    if (fromTray)
        main.formTray()->MenuExit->trigger();
    else
        main.close();
    MessageBox::setWhileShown(nullptr);
    // Runs the pending deleteLater calls so that the main pointer check below sees the window
    // destroyed on 是.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(MessageBox::records().size(), 1);
    QCOMPARE(MessageBox::records().first().title, QStringLiteral("询问"));
    QCOMPARE(MessageBox::records().first().text,
             QStringLiteral("批量充值还有2个号码没有提交,退出后不再提交。\r\n\r\n是否要退出系统?"));
    QCOMPARE(waitingWhileAsked, 2);
    QCOMPARE(m_client->main.isNull(), quit);
    // "否": the line held while the question was open goes out.
    if (!quit)
        QCOMPARE(batch.waitingLines(), 1);
}

// Account 13800138000 is bound to a key. Without one, the order is refused with a single box
// before any dialog opens. With FixedKey installed, the key id is appended as ukey, the order is
// accepted and the balance is refreshed, and no second box appears.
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
