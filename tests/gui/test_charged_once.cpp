// What keeps a customer from being charged twice, or with a password the
// agent never typed: a second order of a number and amount whose first is
// still unconfirmed is asked about, a batch that names a number twice is
// asked about, and a remembered transaction password stays with its account.

#include "ConfirmationAnswer.h"
#include "ServiceFixture.h"

#include "app/FormTray.h"
#include "orders/OrderList.h"
#include "orders/OrderListModel.h"
#include "orders/OrderStatus.h"
#include "recharge/FormConFirm.h"
#include "recharge/Submission.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The batch rows check that nothing reached this path, because each batch is stopped at the
// question or at the confirmation.
const QString kSubmitPath = QStringLiteral("/api/order/submit.asp");

// Defaults to "50" so that a second order matches the first in number and amount unless a row
// names another amount; the "30" row then expects no question.
Submission::NumberOrder phoneOrder(const QString &amount = QStringLiteral("50"))
{
    Submission::NumberOrder order;
    order.fields = {QStringLiteral("13912345678"), QStringLiteral("上海移动"), true,
                    {QStringLiteral("9.50"), QStringLiteral("9.50")}};
    order.amount = amount;
    order.channel = QStringLiteral("1");
    return order;
}

} // namespace

class TestChargedOnce : public QObject
{
    Q_OBJECT

public:
    // How the first order's submission went.
    enum class First { NoAnswer, AnswerOnItsWay, Accepted, NoAnswerSettledSince };
    // Registers First so that QTest can use it as a data column and print it in failures.
    Q_ENUM(First)

private slots:
    void initTestCase() { MessageBox::setScripted(true); }
    void init();
    // Stopping here and starting again in init gives each row a service with no orders or faults
    // from the row before.
    void cleanup() { stopService(m_service); }

    void secondOrderWhileFirstUnconfirmed_data();
    void secondOrderWhileFirstUnconfirmed();
    void repeatedBatchNumbers_data();
    void repeatedBatchNumbers();
    void rememberedPasswordStaysWithItsAccount_data();
    void rememberedPasswordStaysWithItsAccount();

private:
    std::unique_ptr<ServiceProcess> m_service;
};

void TestChargedOnce::init()
{
    MessageBox::clearRecords();
    m_service = std::make_unique<ServiceProcess>();
    // Orders stay pending until a test settles them.
    QVERIFY(m_service->start({QStringLiteral("--settle-ms"), QStringLiteral("600000")}));
    m_service->admin(QStringLiteral("notices?today=0"));
}

void TestChargedOnce::secondOrderWhileFirstUnconfirmed_data()
{
    QTest::addColumn<First>("first");
    QTest::addColumn<QString>("secondAmount");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("goOn");

    QTest::newRow("no answer, asked, 是") << First::NoAnswer << "50" << true << true;
    QTest::newRow("no answer, asked, 否") << First::NoAnswer << "50" << true << false;
    QTest::newRow("answer on its way, asked, 否") << First::AnswerOnItsWay << "50" << true << false;
    QTest::newRow("no answer, another amount") << First::NoAnswer << "30" << false << true;
    QTest::newRow("accepted") << First::Accepted << "50" << false << true;
    QTest::newRow("no answer, settled since") << First::NoAnswerSettledSince << "50" << false << true;
}

// Submits one order under the row's fault, then the same number again: the question must come only
// while the first order is still pending with the same amount, and the scripted answer decides
// whether the second order goes on.
void TestChargedOnce::secondOrderWhileFirstUnconfirmed()
{
    QFETCH(First, first);
    QFETCH(QString, secondAmount);
    QFETCH(bool, asked);
    QFETCH(bool, goOn);

    Client client(*m_service);
    FormMain &main = client.openLoggedIn();
    OrderListModel &rows = *main.orderList()->model();
    Submission &submission = *main.findChild<Submission *>();

    // The 3000 ms delay keeps the first answer in flight while the second order is submitted; the
    // other no-answer rows drop the reply instead.
    if (first == First::AnswerOnItsWay)
        m_service->admin(QStringLiteral("faults?path=/api/order/submit.asp&kind=slow&delay_ms=3000"));
    else if (first != First::Accepted)
        // count=3: the network layer retries a GET whose connection closed at once.
        m_service->admin(QStringLiteral("faults?path=/api/order/submit.asp&kind=drop&count=3"));
    // Answers the first confirmation so that the first order is submitted.
    ShownDialog shown;
    answerNextDialog(shown);
    QVERIFY(submission.submitPhoneCredit(phoneOrder()));
    // Row 0 is read as the order just submitted; its time later appears in the expected question.
    const QString firstOrder = rows.cell(0, OrderListModel::OrderId);
    const QString firstTime = rows.cell(0, OrderListModel::Time);
    // Accepted waits until the transaction id is filled; the dropped rows wait for their single
    // no-answer message.
    if (first == First::Accepted)
        QTRY_VERIFY(!rows.cell(rows.findOrder(firstOrder), OrderListModel::TranId).isEmpty());
    else if (first != First::AnswerOnItsWay)
        QTRY_COMPARE(MessageBox::records().size(), 1); // "没有收到订单…的答复"
    // The slow fault stays armed so that its reply is still on its way; every other row disarms
    // before the second order.
    if (first != First::AnswerOnItsWay)
        m_service->admin(QStringLiteral("faults?path=/api/order/submit.asp&kind=none"));
    // Marking the first order failed takes it out of the pending orders, so the row expects no
    // question.
    if (first == First::NoAnswerSettledSince)
        rows.setCell(rows.findOrder(firstOrder), OrderListModel::Status, OrderStatus::Failed);
    // Leaves only the question from the second submission to be counted.
    MessageBox::clearRecords();

    // Rows that are not asked never consume this answer.
    MessageBox::setNextAnswer(goOn ? MessageBox::Yes : MessageBox::No);
    ShownDialog second;
    answerNextDialog(second);
    // Returns false when the agent answers 否, and then no confirmation opens.
    QCOMPARE(submission.submitPhoneCredit(phoneOrder(secondAmount)), goOn);
    QCOMPARE(second.opened, goOn);

    if (asked) {
        QCOMPARE(MessageBox::records().size(), 1);
        const MessageBox::Record question = MessageBox::records().first();
        QCOMPARE(question.icon, MessageBox::Question);
        QCOMPARE(question.title, QStringLiteral("提示"));
        QCOMPARE(question.buttons, MessageBox::YesNo);
        // The number is shown grouped as 139-1234-5678 and the amount as "50 元".
        QCOMPARE(question.text,
                 Submission::UnconfirmedQuestion.arg(firstTime, QStringLiteral("139-1234-5678"), QStringLiteral("50 元")));
    } else {
        QVERIFY(MessageBox::records().isEmpty());
    }
    QCOMPARE(rows.findOrder(firstOrder) >= 0, true);
    // Worked: "no answer, asked, 是" expects 1+1=2 pending, "否" expects 0+1=1, and "settled since"
    // expects 1+0=1.
    QCOMPARE(rows.pendingOrders().size(), (goOn ? 1 : 0) + (first == First::NoAnswerSettledSince ? 0 : 1));
}

void TestChargedOnce::repeatedBatchNumbers_data()
{
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("named"); // "" when nothing is asked
    QTest::addColumn<bool>("goOn");

    // 13812340002 appears twice and 13812340003 three times, which gives the named text
    // "13812340002(2次)、13812340003(3次)".
    const QStringList repeated{"13812340001", "13812340002", "13812340003", "13812340002",
                               "13812340003", "13812340004", "13812340003"};
    QTest::newRow("no repeats") << QStringList{"13812340001", "13812340002"} << "" << true;
    QTest::newRow("repeats, 否") << repeated << "13812340002(2次)、13812340003(3次)" << false;
    QTest::newRow("repeats, 是") << repeated << "13812340002(2次)、13812340003(3次)" << true;
    // Both spellings count as one number, and the question names it as first typed, with the dash.
    QTest::newRow("a landline with and without its dash")
        << QStringList{"010-62345678", "01062345678"} << "010-62345678(2次)" << false;
}

// The confirmation is closed without "确认" each time: what matters is
// whether the agent was asked first and could go on.
void TestChargedOnce::repeatedBatchNumbers()
{
    QFETCH(QStringList, numbers);
    QFETCH(QString, named);
    QFETCH(bool, goOn);

    Client client(*m_service);
    FormMain &main = client.openLoggedIn();
    Submission &submission = *main.findChild<Submission *>();
    MessageBox::setNextAnswer(goOn ? MessageBox::Yes : MessageBox::No);
    ShownDialog shown;
    answerNextDialog(shown, QString());
    // Ten per number, e.g. seven numbers give "70".
    const QString sum = QString::number(10 * numbers.size());
    // Fails in every row: either 否 stops it at the question or the confirmation is closed without
    // "确认".
    QVERIFY(!submission.submitBatch({numbers.join(QLatin1Char('\n')), int(numbers.size()), QStringLiteral("10"), sum}));

    QCOMPARE(shown.opened, goOn);
    if (named.isEmpty()) {
        QVERIFY(MessageBox::records().isEmpty());
    } else {
        QCOMPARE(MessageBox::records().size(), 1);
        const MessageBox::Record question = MessageBox::records().first();
        QCOMPARE(question.icon, MessageBox::Question);
        QCOMPARE(question.title, QStringLiteral("提示"));
        QCOMPARE(question.buttons, MessageBox::YesNo);
        QCOMPARE(question.text, Submission::RepeatedNumbersQuestion.arg(named));
    }
    // No row sends a request to the service, whether or not the agent was asked.
    QVERIFY(sentTo(*m_service, kSubmitPath).isEmpty());
}

void TestChargedOnce::rememberedPasswordStaysWithItsAccount_data()
{
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("remembered");
    // Logging in as another account must not carry over the first account's remembered password.
    QTest::newRow("another account") << "13800138000" << false;
    QTest::newRow("the same account") << "demo" << true;
}

// "记住" ticked as one account; after "切换帐号" the next confirmation is
// another account's to fill in.
void TestChargedOnce::rememberedPasswordStaysWithItsAccount()
{
    QFETCH(QString, next);
    QFETCH(bool, remembered);

    Client client(*m_service);
    FormMain &main = client.openLoggedIn();
    {
        FormConFirm dialog(client.folder.context, &main);
        dialog.PassWord->setText(QStringLiteral("123456"));
        dialog.Remember->setChecked(true);
        dialog.onCommandOK();
    }
    QVERIFY(client.session().RememberPass);

    // Triggers "切换帐号", which opens the login form found below by its name.
    main.formTray()->MenuChange->trigger();
    auto *login = static_cast<FormLogin *>(openForm(QStringLiteral("FormLogin")));
    QVERIFY(login);
    login->LoginName->setText(next);
    login->PassWord->setText(QStringLiteral("123456"));
    QTest::mouseClick(login->Command1, Qt::LeftButton);
    QVERIFY(client.session().loggedIn());

    // A new confirmation shows the remembered mask, read-only and ticked, only when the account is
    // the same; otherwise the field is empty and editable and the session holds no transaction
    // password.
    FormConFirm dialog(client.folder.context, &main);
    QCOMPARE(dialog.Remember->isChecked(), remembered);
    QCOMPARE(dialog.PassWord->text(), remembered ? FormConFirm::RememberedMask : QString());
    QCOMPARE(dialog.PassWord->isReadOnly(), remembered);
    QCOMPARE(client.session().PayPass.isEmpty(), !remembered);
}

QTEST_MAIN(TestChargedOnce)
#include "test_charged_once.moc"
