// The confirmation dialog: the default sell price, the transaction password
// and its remembered digest, the number-information query with its count, and
// the links.

#include "ServiceFixture.h"

#include "account/SessionLogin.h"
#include "net/Down.h"
#include "recharge/FormConFirm.h"
#include "ui/ClickableLabel.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

// Most tests build the dialog on a bare ClientFolder with no service. Those that query a number or
// refresh the count log in against a running service through loggedIn.
class TestFormConFirm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MessageBox::setScripted(true); }
    void init() { MessageBox::clearRecords(); }
    // A service started by loggedIn is stopped after each test.
    void cleanup() { stopService(m_service); }

    void captionAndControls();
    void sellPrice_data();
    void sellPrice();
    void sellPriceKeepsWhatIsTyped();
    void confirmHandsBackDigest();
    void emptyPasswordIsRefused();
    void closingConfirmsNothing();
    void rememberedDigest();
    void typedMaskWithoutRememberedDigest();
    void numberInformationEnabled_data();
    void numberInformationEnabled();
    void numberInformation_data();
    void numberInformation();
    void numberInformationFailures_data();
    void numberInformationFailures();
    void queryCountRefresh();
    void links();

private:
    // Builds the dialog on the folder's context with no parent, fills it with the order and shows
    // it. The returned pointer decides when the dialog goes.
    std::unique_ptr<FormConFirm> openDialog(ClientFolder &folder, const QString &type, const QString &account,
                                            const QString &amount);
    // A main window logged in as demo on a running service.
    Client &loggedIn();

    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<Client> m_client;
};

std::unique_ptr<FormConFirm> TestFormConFirm::openDialog(ClientFolder &folder, const QString &type,
                                                         const QString &account, const QString &amount)
{
    auto dialog = std::make_unique<FormConFirm>(folder.context, nullptr);
    dialog->fill(type, account, amount);
    dialog->show();
    return dialog;
}

Client &TestFormConFirm::loggedIn()
{
    m_service = std::make_unique<ServiceProcess>();
    // qFatal is used rather than QVERIFY, because QVERIFY returns without a value and this helper
    // must return a reference.
    if (!m_service->start())
        qFatal("the service did not start");
    m_client = std::make_unique<Client>(*m_service);
    m_client->openLoggedIn();
    return *m_client;
}

void TestFormConFirm::captionAndControls()
{
    ClientFolder folder;
    // The account comes with dashes and the amount with its unit, as fill is given them by the
    // order frames.
    auto dialog = openDialog(folder, QStringLiteral("上海移动"), QStringLiteral("139-1234-5678"), QStringLiteral("50 元"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("充值确认"));
    QCOMPARE(dialog->LabelAccount->toolTip(), QStringLiteral("139-1234-5678"));
    QCOMPARE(dialog->CommandOK->accessibleName(), QStringLiteral("确认"));
    QCOMPARE(dialog->PassWord->echoMode(), QLineEdit::Password);
    QVERIFY(!dialog->PassWord->accessibleName().isEmpty());
    QVERIFY(!dialog->SellPrice->toolTip().isEmpty());
    // A fresh folder's session has no queries left, so the count reads 0.
    QCOMPARE(dialog->QCount->text(), QStringLiteral("剩余0次"));
    QVERIFY(dialog->ErrInfo->isHidden());
}

void TestFormConFirm::sellPrice_data()
{
    // With SePriceAdd 1, mobile 30 gives 31.00 and unicom 10 gives 11.00, yet mobile 50 stays
    // 50.00. QQ and batch orders keep the amount. With 0 the amount is kept, shown with two
    // decimals, so 123.5 becomes 123.50.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("sePriceAdd");
    QTest::addColumn<QString>("expected");

    QTest::newRow("mobile 30, add") << "上海移动" << "30 元" << 1 << "31.00";
    QTest::newRow("mobile 50, add") << "上海移动" << "50 元" << 1 << "50.00";
    QTest::newRow("unicom 10, add") << "上海联通" << "10 元" << 1 << "11.00";
    QTest::newRow("telecom 20, add") << "北京电信" << "20 元" << 1 << "21.00";
    QTest::newRow("landline 30, add") << "北京固话" << "30 元" << 1 << "31.00";
    QTest::newRow("qq 10, add") << "Q币" << "10 元" << 1 << "10.00";
    QTest::newRow("batch 3 x 10, add") << "批量充值" << "30 元" << 1 << "30.00";
    QTest::newRow("mobile 30, no add") << "上海移动" << "30 元" << 0 << "30.00";
    QTest::newRow("batch decimals") << "批量充值" << "123.5 元" << 0 << "123.50";
}

void TestFormConFirm::sellPrice()
{
    QFETCH(QString, type);
    QFETCH(QString, amount);
    QFETCH(int, sePriceAdd);
    QFETCH(QString, expected);

    ClientFolder folder;
    // SePriceAdd is a qint16 setting, hence the cast from the data column.
    folder.context.settings.SePriceAdd = qint16(sePriceAdd);
    auto dialog = openDialog(folder, type, QStringLiteral("13912345678"), amount);
    QCOMPARE(dialog->SellPrice->text(), expected);

    // A message box over the dialog does not reset what the agent typed.
    dialog->SellPrice->setText(QStringLiteral("99.00"));
    // Hiding and showing again must not write the default price over what was typed.
    dialog->hide();
    dialog->show();
    QCOMPARE(dialog->SellPrice->text(), QStringLiteral("99.00"));
}

// Nothing typed is silently dropped: 确认 says what is wrong with a price
// that is not one (test_typing_filters), and the agent mends it here.
void TestFormConFirm::sellPriceKeepsWhatIsTyped()
{
    ClientFolder folder;
    auto dialog = openDialog(folder, QStringLiteral("上海移动"), QStringLiteral("13912345678"), QStringLiteral("50 元"));
    // There is no filter on the field: every key lands, letters and signs included, and Backspace
    // removes only the last character.
    dialog->SellPrice->clear();
    QTest::keyClicks(dialog->SellPrice, QStringLiteral("5a1-.5x"));
    QCOMPARE(dialog->SellPrice->text(), QStringLiteral("5a1-.5x"));
    QTest::keyClick(dialog->SellPrice, Qt::Key_Backspace);
    QCOMPARE(dialog->SellPrice->text(), QStringLiteral("5a1-.5"));
}

void TestFormConFirm::confirmHandsBackDigest()
{
    ClientFolder folder;
    auto dialog = openDialog(folder, QStringLiteral("上海移动"), QStringLiteral("13912345678"), QStringLiteral("50 元"));
    dialog->SellPrice->setText(QStringLiteral("51.00"));
    QTest::keyClicks(dialog->PassWord, QStringLiteral("123456"));
    // Return in the password field confirms, like 确认.
    QTest::keyClick(dialog->PassWord, Qt::Key_Return);

    const Session &session = folder.context.session;
    // The results go through the session: the flag, the digest of the typed password (here
    // DemoPasswordHash), the price as typed, and RememberPass left off because Remember was never
    // ticked.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(session.OrderConfirmed);
    QCOMPARE(session.PayPass, DemoPasswordHash);
    QCOMPARE(session.OrderSellPrice, QStringLiteral("51.00"));
    QVERIFY(!session.RememberPass);
}

void TestFormConFirm::emptyPasswordIsRefused()
{
    ClientFolder folder;
    auto dialog = openDialog(folder, QStringLiteral("上海移动"), QStringLiteral("13912345678"), QStringLiteral("50 元"));
    // With the password empty, a warning appears, the dialog stays open and nothing is confirmed.
    QTest::mouseClick(dialog->CommandOK, Qt::LeftButton);

    QCOMPARE(MessageBox::records().size(), 1);
    QCOMPARE(MessageBox::records().first().icon, MessageBox::Warning);
    QCOMPARE(MessageBox::records().first().title, QStringLiteral("警告"));
    QCOMPARE(MessageBox::records().first().text, QStringLiteral("请输入交易密码!"));
    QVERIFY(dialog->isVisible());
    QVERIFY(!folder.context.session.OrderConfirmed);
}

void TestFormConFirm::closingConfirmsNothing()
{
    ClientFolder folder;
    auto dialog = openDialog(folder, QStringLiteral("上海移动"), QStringLiteral("13912345678"), QStringLiteral("50 元"));
    QTest::keyClicks(dialog->PassWord, QStringLiteral("123456"));
    // Closing after typing leaves both the flag and PayPass untouched.
    dialog->close();
    QVERIFY(!folder.context.session.OrderConfirmed);
    QVERIFY(folder.context.session.PayPass.isEmpty());
}

void TestFormConFirm::rememberedDigest()
{
    ClientFolder folder;
    Session &session = folder.context.session;
    // Every opening uses the same folder, so what the session remembers from one dialog shows in
    // the next.
    const auto open = [&] {
        return openDialog(folder, QStringLiteral("上海移动"), QStringLiteral("13912345678"), QStringLiteral("50 元"));
    };

    // Typed and remembered.
    auto first = open();
    QTest::keyClicks(first->PassWord, QStringLiteral("123456"));
    // Ticking Remember locks the field, so the password remembered is the one already typed.
    first->Remember->click();
    QVERIFY(first->PassWord->isReadOnly());
    first->CommandOK->click();
    QVERIFY(session.RememberPass);
    QCOMPARE(session.PayPass, DemoPasswordHash);
    session.OrderConfirmed = false;

    // The next opening shows the mask, locked, and OK hands back the same digest.
    auto second = open();
    QVERIFY(second->Remember->isChecked());
    // The box holds RememberedMask, not the password. PayPass is cleared first, so the digest OK
    // hands back must come from what is remembered.
    QCOMPARE(second->PassWord->text(), FormConFirm::RememberedMask);
    QVERIFY(second->PassWord->isReadOnly());
    session.PayPass.clear();
    second->CommandOK->click();
    QCOMPARE(session.PayPass, DemoPasswordHash);
    QVERIFY(session.RememberPass);

    // Cleared with the mask still in the box: the same digest once, then forgotten.
    auto third = open();
    // Unticking unlocks the box but leaves the mask in it. This OK still hands back the remembered
    // digest while RememberPass goes off.
    third->Remember->click();
    QVERIFY(!third->PassWord->isReadOnly());
    third->CommandOK->click();
    QCOMPARE(session.PayPass, DemoPasswordHash);
    QVERIFY(!session.RememberPass);

    // After that, the dialog opens empty, unticked and editable.
    auto fourth = open();
    QVERIFY(!fourth->Remember->isChecked());
    QVERIFY(fourth->PassWord->text().isEmpty());
    QVERIFY(!fourth->PassWord->isReadOnly());
}

void TestFormConFirm::typedMaskWithoutRememberedDigest()
{
    ClientFolder folder;
    auto dialog = openDialog(folder, QStringLiteral("上海移动"), QStringLiteral("13912345678"), QStringLiteral("50 元"));
    // Typing the mask's own text with nothing remembered still confirms, but no digest is made of
    // it, so PayPass stays empty.
    QTest::keyClicks(dialog->PassWord, FormConFirm::RememberedMask);
    dialog->CommandOK->click();
    QVERIFY(folder.context.session.OrderConfirmed);
    QVERIFY(folder.context.session.PayPass.isEmpty());
}

void TestFormConFirm::numberInformationEnabled_data()
{
    // The number query is open only to mobile and telecom types, and only with queries left.
    // Landline, QQ and batch orders stay off even with 5 left.
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("queryCount");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("mobile") << "上海移动" << 5 << true;
    QTest::newRow("telecom") << "北京电信" << 5 << true;
    QTest::newRow("landline") << "北京固话" << 5 << false;
    QTest::newRow("qq") << "Q币" << 5 << false;
    QTest::newRow("batch") << "批量充值" << 5 << false;
    QTest::newRow("no queries left") << "上海移动" << 0 << false;
}

void TestFormConFirm::numberInformationEnabled()
{
    QFETCH(QString, type);
    QFETCH(int, queryCount);
    QFETCH(bool, enabled);

    ClientFolder folder;
    folder.context.session.QueryCount = qint16(queryCount);
    auto dialog = openDialog(folder, type, QStringLiteral("12345"), QStringLiteral("10 元"));
    QCOMPARE(dialog->QCount->text(), QStringLiteral("剩余%1次").arg(queryCount));
    QCOMPARE(dialog->MbInfo->isEnabled(), enabled);
    // onMbInfo is called directly rather than through a click. When the query is off, it starts no
    // request and the link keeps 点击查询.
    dialog->onMbInfo();
    QCOMPARE(dialog->MbInfo->text(), enabled ? QString() : QStringLiteral("点击查询"));
    QCOMPARE(dialog->Down1->outstandingReads(), enabled ? 1 : 0);
}

void TestFormConFirm::numberInformation_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("errInfo");

    // A long owner name is cut to its first seven characters in the link, with the whole name in
    // the tooltip: 欧阳**(北京某某… shows as 欧阳**(北京. When nothing is known, dashes appear and ErrInfo
    // is shown.
    QTest::newRow("owner and balance") << "139-1234-5671" << "姓名：张** 余额：56.71" << "张**" << false;
    QTest::newRow("long name cut to 7")
        << "139-1234-5679" << "姓名：欧阳**(北京 余额：56.79" << "欧阳**(北京某某科技有限公司)" << false;
    QTest::newRow("nothing known") << "139-1234-5670" << "姓名：- 余额：-" << "-" << true;
}

void TestFormConFirm::numberInformation()
{
    QFETCH(QString, number);
    QFETCH(QString, shown);
    QFETCH(QString, toolTip);
    QFETCH(bool, errInfo);

    Client &client = loggedIn();
    // The demo account starts with five queries on the service.
    QCOMPARE(client.session().QueryCount, qint16(5));
    FormConFirm dialog(client.folder.context, client.main);
    dialog.fill(QStringLiteral("上海移动"), number, QStringLiteral("50 元"));
    dialog.show();

    // The click starts Timer1 and blanks the link. Each timeout emitted by hand adds one character
    // of 正在查询 and then blanks it again, so the animation is stepped without waiting.
    QTest::mouseClick(dialog.MbInfo, Qt::LeftButton);
    QVERIFY(dialog.Timer1->isActive());
    QCOMPARE(dialog.MbInfo->text(), QString());
    for (const QString &step : {QStringLiteral("正"), QStringLiteral("正在"), QStringLiteral("正在查"),
                                QStringLiteral("正在查询"), QString()}) {
        QMetaObject::invokeMethod(dialog.Timer1, "timeout");
        QCOMPARE(dialog.MbInfo->text(), step);
    }

    // The answer replaces the animation and stops the timer. The count label is hidden, and the
    // session drops one query, from 5 to 4.
    QTRY_COMPARE(dialog.MbInfo->text(), shown);
    QVERIFY(!dialog.Timer1->isActive());
    QCOMPARE(dialog.MbInfo->toolTip(), toolTip);
    QVERIFY(dialog.QCount->isHidden());
    QCOMPARE(dialog.ErrInfo->isVisible(), errInfo);
    QCOMPARE(client.session().QueryCount, qint16(4));

    // One GET goes out with the user id, the token and the number without its dashes, so
    // 139-1234-5671 is sent as 13912345671.
    const auto sent = sentTo(*m_service, QStringLiteral("/api/order/mbcheck.asp"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QStringLiteral("GET"));
    QCOMPARE(sent.first().query, QStringLiteral("userid=10001&token=%1&mobile=%2")
                                     .arg(loggedSecret(client.session().SessionToken), QString(number).remove(QLatin1Char('-'))));

    // One query for each opening; the animation leaves a result alone.
    QTest::mouseClick(dialog.MbInfo, Qt::LeftButton);
    QMetaObject::invokeMethod(dialog.Timer1, "timeout");
    QCOMPARE(dialog.MbInfo->text(), shown);
    QCOMPARE(dialog.Down1->outstandingReads(), 0);
}

void TestFormConFirm::numberInformationFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("shown");

    // An empty fault means no network fault but an account with no queries left. The service's
    // refusal is told in its own words; the other two rows show 查询失败.
    QTest::newRow("refused") << "" << "查询次数不足,请先兑换";
    QTest::newRow("no answer") << "drop" << "查询失败";
    QTest::newRow("error page") << "error500" << "查询失败";
}

void TestFormConFirm::numberInformationFailures()
{
    QFETCH(QString, fault);
    QFETCH(QString, shown);

    Client &client = loggedIn();
    if (fault.isEmpty())
        setAccount(*m_service, QStringLiteral("demo"), QStringLiteral("qcount=0"));
    else
        // count=3: the network layer retries a GET whose connection closed at once.
        m_service->admin(QStringLiteral("faults?path=/api/order/mbcheck.asp&count=3&kind=") + fault);
    FormConFirm dialog(client.folder.context, client.main);
    dialog.fill(QStringLiteral("上海移动"), QStringLiteral("13912345671"), QStringLiteral("50 元"));
    dialog.show();
    dialog.onMbInfo();
    QTRY_COMPARE(dialog.MbInfo->text(), shown);
    QVERIFY(!dialog.Timer1->isActive());
    // Failed or refused queries use up none of the five.
    QCOMPARE(client.session().QueryCount, qint16(5));
}

void TestFormConFirm::queryCountRefresh()
{
    Client &client = loggedIn();
    // The session's count is set to zero, so MbInfo opens disabled.
    client.session().QueryCount = 0;
    FormConFirm dialog(client.folder.context, client.main);
    dialog.fill(QStringLiteral("上海移动"), QStringLiteral("13912345671"), QStringLiteral("50 元"));
    dialog.show();
    QVERIFY(!dialog.MbInfo->isEnabled());

    // A right click on the count asks the service for the account's information. The new count of
    // 5 comes from it and turns the query back on.
    QTest::mouseClick(dialog.QCount, Qt::RightButton);
    QCOMPARE(dialog.QCount->text(), QStringLiteral("剩余5次"));
    QCOMPARE(client.session().QueryCount, qint16(5));
    QVERIFY(dialog.MbInfo->isEnabled());
    QCOMPARE(sentTo(*m_service, QStringLiteral("/api/user/information.asp")).size(), 1);
}

void TestFormConFirm::links()
{
    ClientFolder folder;
    // The links need only the user id and token; no service runs, and the folder's shell records
    // each URL opened.
    folder.context.session.SessionUserId = QStringLiteral("10001");
    folder.context.session.SessionToken = QStringLiteral("t");
    auto dialog = openDialog(folder, QStringLiteral("上海移动"), QStringLiteral("13912345678"), QStringLiteral("50 元"));
    // ErrInfo is shown by hand so that it can take a click.
    dialog->ErrInfo->show();
    QTest::mouseClick(dialog->ErrInfo, Qt::LeftButton);
    QTest::mouseClick(dialog->QCount, Qt::LeftButton);
    QTest::mouseClick(dialog->PriceDown, Qt::LeftButton);

    // Each link carries the session as userid and token, in the order clicked. ErrInfo and QCount
    // go through gotxz.asp with a jumplink, and PriceDown goes through Quicklogin with url.
    const QString session = QStringLiteral("?userid=10001&token=t");
    QCOMPARE(folder.shell().opened,
             (QStringList{QStringLiteral("http://127.0.0.1:1/api/user/gotxz.asp") + session
                              + QStringLiteral("&jumplink=/umc/helpcenter/detail/?id=134"),
                          QStringLiteral("http://127.0.0.1:1/api/user/gotxz.asp") + session
                              + QStringLiteral("&jumplink=/umc/mall/detail/index.html?id=20007"),
                          QStringLiteral("http://127.0.0.1:1/page/Quicklogin/") + session
                              + QStringLiteral("&url=/page/personal/")}));
}

QTEST_MAIN(TestFormConFirm)
#include "test_formconfirm.moc"
