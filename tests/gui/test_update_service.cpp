/*
 * Runs the client's updater against a real service process that signs its download with a test
 * key, and checks the whole path from the version check through the download and signature check
 * to replacing the executable. initTestCase starts the service once. Before each test row, init
 * resets the service's faults and its stable update offer with a good signature, clears its
 * request log and writes an old executable into a new temporary folder. Each test builds a Client
 * pointed at that service, whose FakeUpdateHost records how the window was disabled and closed. It
 * then reads the service's request log through requestedPaths.
 */
#include "core/Session.h"
#include "core/Settings.h"
#include "core/ServiceApi.h"
#include "ui/MessageBox.h"
#include "update/Updater.h"

#include "FakeUpdateHost.h"
#include "ServiceProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kDownloadPath = QStringLiteral("/download/tovalu-168.exe");
const QByteArray kOldExecutable = QByteArrayLiteral("\x7f" "ELF version 1.6.7");

// The client's side of an update, pointed at the service.
struct Client
{
    // The settings are kept in config.ini inside the same folder as the executable, which is why
    // the file listings below expect config.ini next to tovalu.
    Client(const QString &folder, const QString &serviceHost)
        : settings(QDir(folder).filePath(QStringLiteral("config.ini")))
    {
        settings.WriteIni(IniKey::PrimaryApiHost, serviceHost);
        updater.setExecutablePath(QDir(folder).filePath(QStringLiteral("tovalu")));
    }

    // Members are built in declaration order: api needs settings and session, and updater needs
    // settings, api and window, so this order must be kept.
    Settings settings;
    Session session;
    ServiceApi api{settings, session};
    FakeUpdateHost window;
    Updater updater{settings, api, window};
};

// An unreadable or missing file gives an empty array, so the comparison fails instead of the test
// stopping early.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The whole update against the reference service, which signs the file it
// serves with the development key.
class TestUpdateService : public QObject
{
    Q_OBJECT

private:
    // Rebuilds each logged request as its path plus "?query" when a query was recorded. For
    // example, path /api/sys/version.asp with query verflag=1 gives
    // "/api/sys/version.asp?verflag=1", and a download with no query stays as its bare path.
    QStringList requestedPaths()
    {
        QStringList paths;
        for (const QJsonValue &entry : m_service.requests()) {
            const QJsonObject request = entry.toObject();
            const QString query = request.value(QLatin1String("query")).toString();
            paths.append(request.value(QLatin1String("path")).toString()
                         + (query.isEmpty() ? QString() : QLatin1Char('?') + query));
        }
        return paths;
    }

    ServiceProcess m_service;
    // Replaced in init, which deletes the previous folder, so every row starts with an empty
    // folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_exe;

private slots:
    void initTestCase()
    {
        MessageBox::setScripted(true);
        QVERIFY(m_service.start({QStringLiteral("--update-key"),
                                 QStringLiteral(TOVALU_SOURCE_DIR "/tests/keys/update-test.pem")}));
    }

    void init()
    {
        MessageBox::clearRecords();
        // Data rows re-arm faults and the offer through admin calls, so both are put back to their
        // defaults here before every row.
        m_service.admin(QStringLiteral("faults?kind=none"));
        m_service.admin(QStringLiteral("versions?verflag=1&sign=good"));
        m_service.clearRequests();
        m_dir = std::make_unique<QTemporaryDir>();
        m_exe = m_dir->filePath(QStringLiteral("tovalu"));
        QFile exe(m_exe);
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.write(kOldExecutable);
    }

    void stableChannelAlreadyCurrent()
    {
        Client client(m_dir->path(), m_service.host());

        // With argument 0 the check goes to the stable channel. A result of 0 with no message and
        // a single version request means nothing was downloaded.
        QCOMPARE(client.updater.CheckForUpdate(0), 0);
        QVERIFY(MessageBox::records().isEmpty());
        QCOMPARE(requestedPaths(), QStringList(QStringLiteral("/api/sys/version.asp?verflag=0")));
    }

    void testVersionDownloadedAndInstalled_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("installed");
        QTest::newRow("signed file") << "" << true;
        QTest::newRow("wrongly signed") << "versions?verflag=1&sign=bad" << false;
        QTest::newRow("unsigned") << "versions?verflag=1&sign=none" << false;
        QTest::newRow("signed as an older version") << "versions?verflag=1&sign=stale" << false;
        QTest::newRow("error page instead of the file")
            << "faults?path=" + kDownloadPath + "&kind=error500&count=1" << false;
        QTest::newRow("download cut short") << "faults?path=" + kDownloadPath + "&kind=cut&count=1" << false;
    }
    void testVersionDownloadedAndInstalled()
    {
        QFETCH(QString, setup);
        QFETCH(bool, installed);
        // The signed-file row has an empty setup and relies on the good signature set in init.
        if (!setup.isEmpty())
            QVERIFY(m_service.admin(setup).contains("\"ok\":true"));
        Client client(m_dir->path(), m_service.host());
        const FakeUpdateHost &window = client.window;
        // Scripts a Yes to the updater's prompt so that the download goes ahead.
        MessageBox::setNextAnswer(MessageBox::Yes);

        QCOMPARE(client.updater.CheckForUpdate(1), 1);
        // Waits for either ending: the host was closed, which means an install, or the host
        // recorded a second updating state, which means it was disabled and enabled again after a
        // failure.
        QTRY_VERIFY(window.closed > 0 || window.updating.size() > 1);

        QCOMPARE(requestedPaths(), QStringList({QStringLiteral("/api/sys/version.asp?verflag=1"),
                                                kDownloadPath}));
        const QStringList files = QDir(m_dir->path()).entryList(QDir::Files);
        if (installed) {
            QCOMPARE(MessageBox::records().last().text, QStringLiteral("版本升级完成，请重新启动软件！"));
            QCOMPARE(window.closed, 1);
            m_service.clearRequests();
            // The installed executable must equal, byte for byte, what the service serves for the
            // download path, and the previous bytes must survive as tovalu.bak.
            QCOMPARE(fileBytes(m_exe), m_service.get(kDownloadPath));
            QCOMPARE(fileBytes(m_dir->filePath(QStringLiteral("tovalu.bak"))), kOldExecutable);
            QCOMPARE(files, QStringList({"config.ini", "tovalu", "tovalu.bak"}));
        } else {
            QCOMPARE(MessageBox::records().last().text, QStringLiteral("软件更新异常，请重试！"));
            // On every failure the window is disabled for the download and enabled again, never
            // closed. The executable stays untouched and no partial or backup file is left in the
            // folder.
            QCOMPARE(window.updating, QList<bool>({true, false}));
            QCOMPARE(window.closed, 0);
            QCOMPARE(fileBytes(m_exe), kOldExecutable);
            QCOMPARE(files, QStringList({"config.ini", "tovalu"}));
        }
    }
};

QTEST_MAIN(TestUpdateService)
#include "test_update_service.moc"
