// The security page and the SMS verification against the reference service:
// what went over the wire for each binding, the 222 path with its SMS code,
// and the verification-code dialog.

#include "ServiceFixture.h"

#include "account/SessionLogin.h"
#include "account/SmsCodeRow.h"
#include "account/SmsVerification.h"
#include "settings/FormConfig.h"
#include "settings/FormVerifyCode.h"
#include "settings/SecurityPage.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// The id PluggedKey returns, which is expected in the page's VardoID field and as binddata for key
// bindings.
const QString kKeyId = QStringLiteral("TOVALU-DEMO-KEY-0000000000000001");
// A hardware address other than FixedHardwareAddress, written into the account to make it bound to
// another machine.
const QString kOtherMachine = QStringLiteral("0123456789ABCDEF");

struct PluggedKey final : UsbKey
{
    // The argument is ignored; the same id comes back on every call, as if read from a plugged
    // key.
    std::optional<QByteArray> readHardwareId(const QByteArray &) const override
    {
        QByteArray id = kKeyId.toLatin1();
        // resize pads with NUL bytes up to HardwareIdBufferSize, so the id arrives in the
        // fixed-size form of a hardware buffer.
        id.resize(HardwareIdBufferSize, '\0');
        return id;
    }
};
} // namespace

class TestSecurity : public QObject
{
    Q_OBJECT

private:
    // Recreated for each test in init(), so account flags, the request log and SMS codes never
    // carry over between tests.
    std::unique_ptr<ServiceProcess> m_service;
    // Created by each securityPage() call and reset in cleanup() before the service stops.
    std::unique_ptr<Client> m_client;

    // The demo account logged in, its flags set first; the page shown.
    SecurityPage &securityPage(const QString &flags = QString(), bool keyPlugged = false)
    {
        m_client = std::make_unique<Client>(*m_service);
        m_client->folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
        // Installed on the context before the main form opens, so the page reads this key when it
        // loads.
        if (keyPlugged)
            m_client->folder.context.usbKey = std::make_unique<PluggedKey>();
        // Flags are written to the account before login, so the login reply already carries them.
        if (!flags.isEmpty())
            setAccount(*m_service, QStringLiteral("demo"), flags);
        FormMain &main = m_client->open();
        // Login returns "0" on success; anything else aborts the whole run, because no test can
        // proceed without a session.
        if (main.login()->Login(QStringLiteral("demo"), DemoPasswordHash) != QLatin1String("0"))
            qFatal("demo login failed");
        // Cleared after login, so later assertions see only the requests and boxes caused by the
        // page itself.
        m_service->clearRequests();
        MessageBox::clearRecords();
        auto *dialog = new FormConfig(m_client->folder.context, &main);
        // SafeFlag is set before load(), so load() already sees it.
        dialog->SafeFlag = 1;
        dialog->load();
        dialog->show();
        // The dialog is a child of main, so Qt deletes it together with main.
        return *dialog->FrameSafe;
    }
    // The identity as the request log shows it.
    QString session() const
    {
        // The token goes through loggedSecret, the form in which the request log records it.
        return QStringLiteral("userid=10001&token=") + loggedSecret(m_client->session().SessionToken);
    }
    QStringList bindQueries() const
    {
        QStringList queries;
        for (const SentRequest &sent : sentTo(*m_service, QStringLiteral("/api/user/safebind.asp")))
            queries << sent.method + QLatin1Char(' ') + sent.query;
        return queries;
    }
    static QStringList messages()
    {
        QStringList texts;
        for (const auto &record : MessageBox::records())
            texts << record.title + QLatin1Char('|') + record.text;
        return texts;
    }

private slots:
    void initTestCase() { MessageBox::setScripted(true); }
    void init()
    {
        MessageBox::clearRecords();
        m_service = std::make_unique<ServiceProcess>();
        QVERIFY(m_service->start());
    }
    void cleanup()
    {
        // The client is reset first, so it is gone before its service stops.
        m_client.reset();
        stopService(m_service);
    }

    void pageShowsTheMachineTheKeyAndTheBindings_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<bool>("keyPlugged");
        QTest::addColumn<QString>("hardStatus");
        QTest::addColumn<QString>("vdStatus");
        QTest::addColumn<QString>("vardoId");
        // Columns: account flags, key plugged, machine status, key status, VardoID text; an
        // account with no flags and no key shows both statuses unbound.
        QTest::newRow("unbound, no key") << "" << false << "未绑定" << "未绑定" << "未插入Vardo";
        // mac equals this machine's address and ukey equals the plugged key's id, so both show as
        // bound and VardoID shows kKeyId.
        QTest::newRow("bound here, key bound") << "mac=" + FixedHardwareAddress + "&ukey=" + kKeyId << true
                                               << "本机已绑定" << "已绑定" << kKeyId;
        // Bound to another address: 他机已绑定, and the machine box is still ticked, because a box is
        // ticked for any status other than 未绑定.
        QTest::newRow("bound elsewhere") << "mac=" + kOtherMachine << false << "他机已绑定" << "未绑定" << "未插入Vardo";
    }
    void pageShowsTheMachineTheKeyAndTheBindings()
    {
        QFETCH(QString, flags);
        QFETCH(bool, keyPlugged);
        QFETCH(QString, hardStatus);
        QFETCH(QString, vdStatus);
        QFETCH(QString, vardoId);
        SecurityPage &page = securityPage(flags, keyPlugged);
        QVERIFY(page.isVisible());
        QCOMPARE(page.MacAddress->text(), FixedHardwareAddress);
        QCOMPARE(page.VardoID->text(), vardoId);
        QCOMPARE(page.HardStatus->text(), hardStatus);
        QCOMPARE(page.BindHard->isChecked(), hardStatus != QStringLiteral("未绑定"));
        QCOMPARE(page.VDStatus->text(), vdStatus);
        QCOMPARE(page.BindVd->isChecked(), vdStatus != QStringLiteral("未绑定"));
        // The SMS row stays hidden until a removal from another machine asks for it.
        QVERIFY(!page.Sms->SmsText->isVisible());
    }

    void bindAndRemoveEachFactor_data()
    {
        QTest::addColumn<bool>("machine");
        QTest::newRow("machine") << true;
        QTest::newRow("key") << false;
    }
    void bindAndRemoveEachFactor()
    {
        QFETCH(bool, machine);
        SecurityPage &page = securityPage(QString(), true);
        QCheckBox *box = machine ? page.BindHard : page.BindVd;
        QLabel *status = machine ? page.HardStatus : page.VDStatus;
        const QString data = machine ? FixedHardwareAddress : kKeyId;
        // Machine bind is type 1 and its removal 3; key bind is type 2 and its removal 4.
        const QString bindType = machine ? QStringLiteral("1") : QStringLiteral("2");
        const QString removeType = machine ? QStringLiteral("3") : QStringLiteral("4");

        box->click();
        QVERIFY(box->isChecked());
        QCOMPARE(status->text(), machine ? QStringLiteral("本机已绑定") : QStringLiteral("已绑定"));
        // A reference to the session, so the read after the second click sees the state that click
        // updated.
        const Session &s = m_client->session();
        QCOMPARE(machine ? s.HardBindState : s.VardoBindState, QStringLiteral("1"));

        box->click();
        QVERIFY(!box->isChecked());
        QCOMPARE(status->text(), QStringLiteral("未绑定"));
        QCOMPARE(machine ? s.HardBindState : s.VardoBindState, QStringLiteral("0"));

        // Exactly two GETs, bind then removal, both carrying the same binddata.
        QCOMPARE(bindQueries(), (QStringList{
                                    "GET " + session() + "&bindtype=" + bindType + "&binddata=" + data,
                                    "GET " + session() + "&bindtype=" + removeType + "&binddata=" + data,
                                }));
        // A successful bind or removal shows no box at all.
        QVERIFY(messages().isEmpty());
    }

    void refusedBindingsKeepTheTick_data()
    {
        QTest::addColumn<bool>("machine");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests");
        // The key row runs with no key plugged (securityPage() default), so the page refuses
        // locally and sends 0 requests; the machine row reaches the service once.
        QTest::newRow("no key to bind") << false << "失败|未插入Vardo,无法绑定!" << 0;
        QTest::newRow("service refuses") << true << "失败|帐号已绑定其他硬件地址,请先解除绑定" << 1;
    }
    void refusedBindingsKeepTheTick()
    {
        QFETCH(bool, machine);
        QFETCH(QString, message);
        QFETCH(int, requests);
        SecurityPage &page = securityPage();
        // Bound elsewhere meanwhile: the service refuses to bind this machine.
        setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("mac=") + kOtherMachine);
        QCheckBox *box = machine ? page.BindHard : page.BindVd;
        box->click();
        // Whether refused locally or by the service, the tick is undone.
        QVERIFY(!box->isChecked());
        QCOMPARE(messages(), QStringList{message});
        QCOMPARE(bindQueries().size(), requests);
    }

    void removingElsewhereNeedsAnSmsCode()
    {
        SecurityPage &page = securityPage(QStringLiteral("mac=") + kOtherMachine);
        // A binding to another machine still shows the box ticked.
        QVERIFY(page.BindHard->isChecked());

        // Answering No leaves the SMS row hidden and the box usable.
        MessageBox::setNextAnswer(MessageBox::No);
        page.BindHard->click();
        QCOMPARE(messages(), QStringList{QStringLiteral("提示|非绑定主机上解除硬件绑定,是否需要短信验证解绑?")});
        QVERIFY(!page.Sms->SmsText->isVisible());
        QVERIFY(page.BindHard->isEnabled());

        MessageBox::clearRecords();
        MessageBox::setNextAnswer(MessageBox::Yes);
        page.BindHard->click();
        // After Yes the SMS row appears, and only BindHard is disabled, still ticked, until the
        // code is verified.
        QVERIFY(page.Sms->SmsText->isVisible());
        QVERIFY(!page.BindHard->isEnabled());
        QVERIFY(page.BindVd->isEnabled());
        QVERIFY(page.BindHard->isChecked());
        QCOMPARE(messages().last(), QStringLiteral("提示|短信已发送到您绑定的手机139****9000上!"));
        const QList<SentRequest> sent = sentTo(*m_service, QStringLiteral("/api/user/smscheck.asp"));
        QCOMPARE(sent.size(), 1);
        // The send request carries only the session, without a code.
        QCOMPARE(sent.first().query, session());

        // Codes that are not six digits never reach the service.
        MessageBox::clearRecords();
        for (const QString &wrong : {QStringLiteral("12345"), QStringLiteral("abcdef")}) {
            page.Sms->SmsText->setText(wrong);
            page.Sms->SmsCommand->click();
        }
        QCOMPARE(messages(), QStringList(2, QStringLiteral("失败|输入的短信须为6位数字")));
        // Still one request: both rejected codes were stopped before any call.
        QCOMPARE(sentTo(*m_service, QStringLiteral("/api/user/smscheck.asp")).size(), 1);

        // The code the service generated for the last send; six characters are expected.
        const QString code = m_service->lastSmsCode();
        QCOMPARE(code.size(), 6);
        MessageBox::clearRecords();
        page.Sms->SmsText->setText(code);
        page.Sms->SmsCommand->click();
        QCOMPARE(messages(), QStringList{QStringLiteral("提示|短信验证成功,请继续刚才的操作!")});
        QCOMPARE(sentTo(*m_service, QStringLiteral("/api/user/smscheck.asp")).last().query,
                 session() + QStringLiteral("&vcode=") + code);
        QVERIFY(!page.Sms->SmsText->isVisible());
        QVERIFY(page.BindHard->isEnabled());

        page.BindHard->click();
        QVERIFY(!page.BindHard->isChecked());
        QCOMPARE(page.HardStatus->text(), QStringLiteral("未绑定"));
        // Each of the three presses sent the same removal query with this machine's address as
        // binddata, yet only the one after the SMS check cleared the binding.
        QCOMPARE(bindQueries(), QStringList(3, "GET " + session() + "&bindtype=3&binddata=" + FixedHardwareAddress));
    }

    void aWrongSmsCodeLeavesTheRow()
    {
        SecurityPage &page = securityPage(QStringLiteral("mac=") + kOtherMachine);
        MessageBox::setNextAnswer(MessageBox::Yes);
        page.BindHard->click();
        const QString code = m_service->lastSmsCode();
        MessageBox::clearRecords();
        // Picks a code that differs from the one sent: 000000, or 111111 if 000000 was the code
        // sent.
        page.Sms->SmsText->setText(code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000"));
        page.Sms->SmsCommand->click();
        QCOMPARE(messages(), QStringList{QStringLiteral("失败|验证码错误")});
        QVERIFY(page.Sms->SmsText->isVisible());
        // A wrong code keeps the row open and BindHard disabled, so the agent can type again.
        QVERIFY(!page.BindHard->isEnabled());
    }

    // A code the service no longer takes (five wrong tries) or a send that
    // failed: the agent asks for a new code from the row itself.
    void aNewCodeFromTheRow_data()
    {
        QTest::addColumn<bool>("sendFails");
        QTest::addColumn<QString>("failure");
        QTest::newRow("five wrong codes") << false << "失败|验证码已失效,请重新获取";
        // A failed send shows "失败|" with empty text after the bar.
        QTest::newRow("send refused") << true << "失败|";
    }
    void aNewCodeFromTheRow()
    {
        QFETCH(bool, sendFails);
        QFETCH(QString, failure);
        SecurityPage &page = securityPage(QStringLiteral("mac=") + kOtherMachine);
        // The fault makes only the next smscheck call fail with status 500, so the first send
        // fails and the resend below succeeds.
        if (sendFails)
            m_service->admin(QStringLiteral("faults?path=/api/user/smscheck.asp&kind=error500&count=1"));
        MessageBox::setNextAnswer(MessageBox::Yes);
        page.BindHard->click();
        if (!sendFails) {
            const QString wrong = m_service->lastSmsCode() == QStringLiteral("000000") ? QStringLiteral("111111")
                                                                                       : QStringLiteral("000000");
            // Six wrong codes: once the service stops taking the code after the fifth, the last
            // message is the expired-code one.
            for (int i = 0; i < 6; ++i) {
                page.Sms->SmsText->setText(wrong);
                page.Sms->SmsCommand->click();
            }
        }
        QCOMPARE(messages().last(), failure);
        QVERIFY(page.Sms->SmsResend->isVisible());
        QCOMPARE(page.Sms->SmsResend->text(), QStringLiteral("重新获取"));

        // Counts the sends so far, so the resend must add exactly one.
        const int sends = int(sentTo(*m_service, QStringLiteral("/api/user/smscheck.asp")).size());
        MessageBox::clearRecords();
        QTest::mouseClick(page.Sms->SmsResend, Qt::LeftButton);
        QCOMPARE(messages(), QStringList{QStringLiteral("提示|短信已发送到您绑定的手机139****9000上!")});
        const QList<SentRequest> sent = sentTo(*m_service, QStringLiteral("/api/user/smscheck.asp"));
        QCOMPARE(sent.size(), sends + 1);
        QCOMPARE(sent.last().query, session());

        MessageBox::clearRecords();
        page.Sms->SmsText->setText(m_service->lastSmsCode());
        page.Sms->SmsCommand->click();
        QCOMPARE(messages(), QStringList{QStringLiteral("提示|短信验证成功,请继续刚才的操作!")});
        QVERIFY(!page.Sms->SmsResend->isVisible());
        QVERIFY(page.BindHard->isEnabled());
    }

    void aPressWhileARequestWaitsIsIgnored()
    {
        SecurityPage &page = securityPage();
        // Delays the safebind reply by 600 ms; the 150 ms timer below therefore fires while the
        // first click is still waiting.
        m_service->admin(QStringLiteral("faults?path=/api/user/safebind.asp&kind=slow&delay_ms=600"));
        bool pressedAgain = false;
        QTimer::singleShot(150, &page, [&] {
            page.BindHard->click();
            page.BindVd->click();
            pressedAgain = true;
        });
        page.BindHard->click();
        // pressedAgain is true, so the timer ran before click() returned, which means the click
        // waits inside an event loop.
        QVERIFY(pressedAgain);
        QVERIFY(page.BindHard->isChecked());
        // One request only: both presses made during the wait were ignored, and the first bind
        // still succeeded.
        QCOMPARE(bindQueries().size(), 1);
        QVERIFY(messages().isEmpty());
    }

    void passwordAndKeyShopLinks()
    {
        SecurityPage &page = securityPage();
        // Command3 opens the portal's security page and Command1 the mall page on the service
        // host, in that order.
        page.Command3->click();
        page.Command1->click();
        const QStringList opened = m_client->folder.shell().opened;
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.first(), m_client->folder.context.api.PortalJumpUrl(QStringLiteral("/umc/security/")));
        QCOMPARE(opened.last(), QStringLiteral("http://") + m_service->host()
                                    + QStringLiteral("/umc/mall/detail/index.html?id=30002"));
    }

    void verifyCodeDialogChecksTheCode_data()
    {
        QTest::addColumn<QString>("typed"); // "CODE" stands for the code sent
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("posted");
        QTest::addColumn<bool>("closed");
        // Blanks alone count as empty, so the input is trimmed before the checks; the row with a
        // code in blanks relies on the same trimming.
        QTest::newRow("empty") << "   " << "错误|请输入验证码" << false << false;
        QTest::newRow("five digits") << "12345" << "错误|验证码只能是6位数字" << false << false;
        QTest::newRow("letters") << "12a456" << "错误|验证码只能是6位数字" << false << false;
        // WRONG and CODE are replaced below with a code that was not sent and the code that was
        // sent.
        QTest::newRow("wrong code") << "WRONG" << "错误|验证码错误" << true << false;
        QTest::newRow("right code with blanks") << " CODE " << "提示|验证成功" << true << true;
    }
    void verifyCodeDialogChecksTheCode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, posted);
        QFETCH(bool, closed);
        securityPage();
        // The order reply sends the code with the POST form before it opens the dialog.
        const SmsVerification::Result sent = SmsVerification(m_client->folder.context.api).requestCodeByPost();
        QVERIFY(sent.ok);
        const QList<SentRequest> request = sentTo(*m_service, QStringLiteral("/api/user/smscheck.asp"));
        QCOMPARE(request.last().method, QStringLiteral("POST"));
        QCOMPARE(request.last().body, ("UserId=10001&token=" + loggedSecret(m_client->session().SessionToken)).toLatin1());

        const QString code = m_service->lastSmsCode();
        typed.replace(QStringLiteral("CODE"), code);
        typed.replace(QStringLiteral("WRONG"), code == QStringLiteral("000000") ? QStringLiteral("111111")
                                                                                 : QStringLiteral("000000"));
        QPointer<FormVerifyCode> dialog = new FormVerifyCode(m_client->folder.context, m_client->main);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("验证码校验"));
        dialog->show();
        // Cleared after the dialog is shown, so only the traffic and boxes caused by cmdOK are
        // counted.
        m_service->clearRequests();
        MessageBox::clearRecords();
        dialog->verifyCode->setText(typed);
        dialog->cmdOK->click();
        QCOMPARE(messages(), QStringList{message});
        const QList<SentRequest> checks = sentTo(*m_service, QStringLiteral("/api/user/smscheck.asp"));
        QCOMPARE(checks.size(), posted ? 1 : 0);
        if (posted)
            QCOMPARE(checks.first().body, ("UserId=10001&token=" + loggedSecret(m_client->session().SessionToken)
                                           + "&sendtype=1&vcode=" + typed.trimmed())
                                              .toLatin1());
        // Closed means either deleted (null QPointer) or hidden.
        QCOMPARE(dialog.isNull() || !dialog->isVisible(), closed);
        // A dialog that was already deleted leaves a null pointer, and deleting null does nothing.
        delete dialog;
    }
};

QTEST_MAIN(TestSecurity)
#include "test_security.moc"
