/*
 * Tests ServiceApi's handling of hosts: it reads them from the [Setting] section of a config file,
 * falls back to BuildConfig constants, and picks primary or backup by a server number. It also
 * checks the identity body forms, the URL builders and serverTest, run against a canned HTTP
 * server. Before every test, init binds a fresh Settings to a removed config.ini and resets the
 * session to a fixed user id and token, so each test writes its own config from nothing. The
 * addresses rows build their URLs inside the data function with their own settings and session.
 */
#include "CannedHttpServer.h"

#include "BuildConfig.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/ServiceApi.h"
#include "net/ServerTest.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Form = ServiceApi::IdentityForm;
// The metatype lets identity forms sit in a data column.
Q_DECLARE_METATYPE(Form)

class TestServiceApi : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void hostsFromConfig();
    void compiledHostsWithoutConfig();
    void chooseApiHost_data();
    void chooseApiHost();
    void identityBody_data();
    void identityBody();
    void addresses_data();
    void addresses();
    void webVersionHomeUrlIsFresh();
    void serverTest_data();
    void serverTest();

private:
    void writeConfig(const QByteArray &content);

    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    Session m_session;
};

void TestServiceApi::init()
{
    // The path is the same for every test, so removing the file drops whatever config an earlier
    // test wrote.
    m_settings = std::make_unique<Settings>(m_dir.filePath("config.ini"));
    QFile::remove(m_settings->path());
    m_session = Session();
    m_session.SessionUserId = "10086";
    m_session.SessionToken = "f3a9c1";
}

void TestServiceApi::writeConfig(const QByteArray &content)
{
    QFile file(m_settings->path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void TestServiceApi::hostsFromConfig()
{
    // The content covers four cases. A key under another section is ignored (PortalHost). An empty
    // value falls back to the compiled default (BackupApiHost). Blanks around the name and the
    // value are trimmed (AuxApiHost).
    writeConfig("[Other]\r\nPortalHost=wrong.section\r\n"
                "[Setting]\r\nPrimaryApiHost=127.0.0.1:8080\r\nBackupApiHost=\r\n"
                "AuxApiHost =  kf.local:81  \r\n");
    const ServiceApi api(*m_settings, m_session);
    QCOMPARE(api.PrimaryApiHost(), QStringLiteral("127.0.0.1:8080"));
    QCOMPARE(api.BackupApiHost(), QString::fromLatin1(BuildConfig::BackupApiHost));
    QCOMPARE(api.PortalHost(), QString::fromLatin1(BuildConfig::PortalHost));
    QCOMPARE(api.AuxApiHost(), QStringLiteral("kf.local:81"));
    // With no server chosen, the current host starts as the primary.
    QCOMPARE(api.ApiHost(), QStringLiteral("127.0.0.1:8080"));
}

// Without a config file, every host comes from BuildConfig.
void TestServiceApi::compiledHostsWithoutConfig()
{
    const ServiceApi api(*m_settings, m_session);
    QCOMPARE(api.PrimaryApiHost(), QString::fromLatin1(BuildConfig::PrimaryApiHost));
    QCOMPARE(api.BackupApiHost(), QString::fromLatin1(BuildConfig::BackupApiHost));
    QCOMPARE(api.PortalHost(), QString::fromLatin1(BuildConfig::PortalHost));
    QCOMPARE(api.AuxApiHost(), QString::fromLatin1(BuildConfig::AuxApiHost));
}

// Only 1 selects the backup. 0, 7 and -1 all fall to the primary.
void TestServiceApi::chooseApiHost_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<QString>("host");
    QTest::newRow("1 is the backup") << 1 << "backup:81";
    QTest::newRow("0 is the primary") << 0 << "primary:80";
    QTest::newRow("7 is the primary") << 7 << "primary:80";
    QTest::newRow("-1 is the primary") << -1 << "primary:80";
}

void TestServiceApi::chooseApiHost()
{
    QFETCH(int, server);
    QFETCH(QString, host);
    writeConfig("[Setting]\r\nPrimaryApiHost=primary:80\r\nBackupApiHost=backup:81\r\n");
    ServiceApi api(*m_settings, m_session);
    // A host is set first so the check shows chooseApiHost replaces it.
    api.setApiHost("elsewhere");
    api.chooseApiHost(server);
    QCOMPARE(api.ApiHost(), host);
}

void TestServiceApi::identityBody_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<QString>("body");
    // The forms differ only in the case of the key names and in the blanks around '=' and '&'.
    QTest::newRow("login") << Form::LoginForm << "UserId = 10086 & Token = f3a9c1";
    QTest::newRow("spaced user id") << Form::SpacedUserId << "UserId = 10086&token=f3a9c1";
    QTest::newRow("compact user id") << Form::CompactUserId << "UserId=10086&token=f3a9c1";
    QTest::newRow("lower case") << Form::LowerCase << "userid=10086&token=f3a9c1";
}

void TestServiceApi::identityBody()
{
    QFETCH(Form, form);
    QFETCH(QString, body);
    QCOMPARE(ServiceApi(*m_settings, m_session).identityBody(form), body);
}

void TestServiceApi::addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");

    // Data functions run without init, so this builds its own settings and session.
    Settings settings(QString{});
    Session session;
    session.SessionUserId = "10086";
    session.SessionToken = "f3a9c1";
    ServiceApi api(settings, session);
    api.setApiHost("api.test:8080");

    QTest::newRow("api") << api.apiUrl("/api/item/hotlist.asp")
                         << "http://api.test:8080/api/item/hotlist.asp";
    // sessionUrl ends with the identity query, so extra parameters follow with '&'.
    QTest::newRow("session") << api.sessionUrl("/api/user/pickjf.asp") + "&jf=5"
                             << "http://api.test:8080/api/user/pickjf.asp?userid=10086&token=f3a9c1&jf=5";
    QTest::newRow("portal home") << api.PortalJumpUrl()
                                 << "http://api.test:8080/api/user/gotxz.asp?userid=10086&token=f3a9c1";
    // The jumplink value is appended raw, keeping its own '?'.
    QTest::newRow("portal page") << api.PortalJumpUrl("/umc/helpcenter/detail/?id=134")
                                 << "http://api.test:8080/api/user/gotxz.asp?userid=10086&token=f3a9c1"
                                    "&jumplink=/umc/helpcenter/detail/?id=134";
    QTest::newRow("web version page") << api.WebQuickLoginUrl("/page/reports/")
                                      << "http://api.test:8080/page/Quicklogin/?userid=10086"
                                         "&token=f3a9c1&url=/page/reports/";
}

void TestServiceApi::addresses()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(address, expected);
}

void TestServiceApi::webVersionHomeUrlIsFresh()
{
    ServiceApi api(*m_settings, m_session);
    api.setApiHost("api.test");
    const QString prefix = "http://api.test/page/Quicklogin/?userid=10086&token=f3a9c1&ts=";
    const QString url = api.WebQuickLoginHomeUrl();
    QVERIFY2(url.startsWith(prefix), qPrintable(url));
    bool number = false;
    const double ts = url.mid(prefix.size()).toDouble(&number);
    QVERIFY(number);
    QVERIFY(ts >= 0 && ts < 1);
}

// serverTest passes only on a 200 whose body is exactly "ok". Capitals, a trailing line break, a
// 404 or a host with nothing listening all fail.
void TestServiceApi::serverTest_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<bool>("passes");
    QTest::newRow("ok") << CannedHttpServer::response(200, "ok") << true << true;
    QTest::newRow("capitals") << CannedHttpServer::response(200, "OK") << true << false;
    QTest::newRow("line break") << CannedHttpServer::response(200, "ok\r\n") << true << false;
    QTest::newRow("error page") << CannedHttpServer::response(404, "not found") << true << false;
    QTest::newRow("unreachable") << QByteArray() << false << false;
}

void TestServiceApi::serverTest()
{
    QFETCH(QByteArray, response);
    QFETCH(bool, reachable);
    QFETCH(bool, passes);
    CannedHttpServer server;
    server.setResponse(response);
    const QString host = reachable ? server.host()
                                   : QStringLiteral("127.0.0.1:%1").arg(CannedHttpServer::closedPort());
    QCOMPARE(::serverTest(host), passes);
    if (reachable)
        QVERIFY(server.requests().first().startsWith("GET /api/sys/vtest.asp HTTP/1.1\r\n"));
}

QTEST_MAIN(TestServiceApi)
#include "test_serviceapi.moc"
