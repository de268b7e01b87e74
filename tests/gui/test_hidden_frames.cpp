// The QQ, game and data-pack frames are built when the agent first opens
// them, also when the client logs in by itself at start: a login resets the
// frames that exist and builds none, and a frame built after it starts as a
// frame reset by that login would be.

#include "ServiceFixture.h"

#include "recharge/AmountBox.h"
#include "recharge/BatchFrame.h"
#include "recharge/FlowFrame.h"
#include "recharge/GameFrame.h"
#include "recharge/NumberField.h"
#include "recharge/PhoneCreditFrame.h"
#include "recharge/QQFrame.h"

#include <QComboBox>
#include <QTabBar>

class TestHiddenFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MessageBox::setScripted(true); }
    void init();
    void cleanup() { stopService(m_service); }

    void automaticLoginBuildsNoFrame();
    void frameBuiltAfterLoginStartsReset_data();
    void frameBuiltAfterLoginStartsReset();

private:
    // The main window of a client that logs in by itself as it loads.
    FormMain &automaticallyLoggedIn(Client &client);
    // What the agent sees of a tab's frame: its number field and amounts.
    static QStringList look(RechargePanel &panel, int tab);

    std::unique_ptr<ServiceProcess> m_service;
};

void TestHiddenFrames::init()
{
    m_service = std::make_unique<ServiceProcess>();
    QVERIFY(m_service->start());
}

FormMain &TestHiddenFrames::automaticallyLoggedIn(Client &client)
{
    client.folder.set(IniKey::LoginName, QStringLiteral("demo"));
    client.folder.set(IniKey::PassWord, DemoPasswordHash);
    client.folder.set(IniKey::SavePass, QStringLiteral("1"));
    client.folder.set(IniKey::AutoLogin, QStringLiteral("1"));
    client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
    FormMain &main = client.open();
    if (client.session().SessionUserId.isEmpty())
        qFatal("the automatic login did not log in");
    return main;
}

QStringList TestHiddenFrames::look(RechargePanel &panel, int tab)
{
    NumberField *field = nullptr;
    QString amounts;
    switch (tab) {
    case RechargePanel::QQTab:
        field = panel.qq.build()->QQNum;
        amounts = panel.qq.build()->QQAmount->currentText();
        break;
    case RechargePanel::GameTab:
        field = panel.game.build()->GameAccount;
        amounts = panel.game.build()->GameAmount->currentText();
        break;
    default:
        field = panel.flow.build()->FlowAccount;
        amounts = QString::number(panel.flow.build()->FlowAmount->count());
        break;
    }
    return {field->text(), field->styleSheet(), field->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"),
            amounts};
}

void TestHiddenFrames::automaticLoginBuildsNoFrame()
{
    Client client(*m_service);
    FormMain &main = automaticallyLoggedIn(client);
    RechargePanel &panel = main.recharge();
    // The phone-credit tab chosen again (as after a sale) builds nothing either.
    panel.selectTab(RechargePanel::PhoneTab);

    QCOMPARE(panel.phone->Mobile->text(), QString());
    QVERIFY(panel.phone->Mobile->styleSheet().contains(QLatin1String("#000000")));
    QVERIFY(!panel.qq.isBuilt());
    QVERIFY(!panel.game.isBuilt());
    QVERIFY(!panel.flow.isBuilt());
    QVERIFY(!panel.batch.isBuilt());
    QVERIFY(!panel.qq.ifBuilt());
    for (const char *name : {"QQNum", "GameAccount", "FlowAccount"})
        QVERIFY2(!main.findChild<QWidget *>(QLatin1String(name)), name);
}

void TestHiddenFrames::frameBuiltAfterLoginStartsReset_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("QQ") << int(RechargePanel::QQTab);
    QTest::newRow("game") << int(RechargePanel::GameTab);
    QTest::newRow("data pack") << int(RechargePanel::FlowTab);
}

void TestHiddenFrames::frameBuiltAfterLoginStartsReset()
{
    QFETCH(int, tab);

    // As the frames were before they were built on first use: built with the window, then reset by the login.
    QStringList builtBefore;
    {
        Client client(*m_service);
        client.folder.set(IniKey::NoSafeInfo, QStringLiteral("1"));
        FormMain &main = client.open();
        RechargePanel &panel = main.recharge();
        panel.qq.build();
        panel.game.build();
        panel.flow.build();
        QCOMPARE(main.login()->Login(QStringLiteral("demo"), DemoPasswordHash), QStringLiteral("0"));
        panel.TabStrip1->setCurrentIndex(tab);
        builtBefore = look(panel, tab);
    }
    QCOMPARE(builtBefore.first(), QString());
    QVERIFY(builtBefore[1].contains(QLatin1String("#000000")));

    Client client(*m_service);
    RechargePanel &panel = automaticallyLoggedIn(client).recharge();
    panel.TabStrip1->setCurrentIndex(tab);
    QCOMPARE(look(panel, tab), builtBefore);
}

QTEST_MAIN(TestHiddenFrames)
#include "test_hidden_frames.moc"
