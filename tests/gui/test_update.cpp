/*
 * Tests the updater's version check, its messages and its install against a canned HTTP server
 * that serves both the version reply and the download. Before each test function and each data
 * row, init builds a fresh temporary folder, a server answering 404 to anything unserved, settings
 * whose primary host is that server, an API, a fake host window and an updater aimed at an old
 * executable in the folder. Message boxes are scripted, so each test sets the next answer and then
 * reads back the recorded boxes, the server's request targets and the fake window's updating,
 * closed and progress records. cleanup drops the updater before its window and restores the
 * default download bounds.
 */
#include "core/Session.h"
#include "core/Settings.h"
#include "net/GbkCodec.h"
#include "core/ServiceApi.h"
#include "ui/MessageBox.h"
#include "net/UpdateDownloadBounds.h"
#include "update/Updater.h"

#include "CannedHttpServer.h"
#include "FakeUpdateHost.h"
#include "ReadOnlyFolder.h"
#include "UpdateSigning.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// check expects this path, followed by "?verflag=" and the channel flag, as the only request the
// version check makes.
const QString kVersionPath = QStringLiteral("/api/sys/version.asp");
// offer builds the download address from the server's host and this path, so the download reaches
// the same canned server; downloads() counts requests whose target contains it.
const QString kDownloadPath = QStringLiteral("/download/tovalu-168.exe");
// Every failed install in install and slowDownloadGivenUp expects this text, in a box titled 失败.
const QString kRefused = QStringLiteral("软件更新异常，请重试！");

#ifdef Q_OS_WIN
// The served update. Every signature in these tests is computed at run time over these exact
// bytes, and a successful install must leave them in the executable's place.
const QByteArray kNewExecutable = QByteArrayLiteral("MZ\x90\x00 version 1.6.8");
#else
const QByteArray kNewExecutable = QByteArrayLiteral("\x7f" "ELF version 1.6.8");
#endif
// init writes these bytes as the current executable: a failed install must leave them unchanged,
// and a successful one must move them to tovalu.bak.
const QByteArray kOldExecutable = QByteArrayLiteral("\x7f" "ELF version 1.6.7");

// An unreadable or missing file gives an empty array, so an absent backup makes the comparison
// fail instead of the read.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QtTest runs init before and cleanup after every test function and every data row, so no row sees
// the folder, server, boxes or updater of another row.
class TestUpdate : public QObject
{
    Q_OBJECT

private:
    // The version reply as the service sends it: GBK text between tags.
    void offer(const QString &verid, const QString &signature = QString())
    {
        // The signature defaults to empty, so the reply then carries an empty versign; check and
        // message never reach a download that needs one.
        m_server->serve(kVersionPath,
                        Gbk::encode(QStringLiteral("<status>0</status><verid>%1</verid>"
                                                   "<verdesc>1.修复已知问题\r\n2.提高稳定性</verdesc>"
                                                   "<verurl>http://%2%3</verurl>"
                                                   "<vertime>2024-05-01 12:30:00</vertime>"
                                                   "<versign>%4</versign>")
                                        .arg(verid, m_server->host(), kDownloadPath, signature)));
    }

    int downloads() const
    {
        // filter matches substrings, so a target carrying a query string after the download path
        // is still counted.
        return int(m_server->targets().filter(kDownloadPath).size());
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CannedHttpServer> m_server;
    std::unique_ptr<Settings> m_settings;
    // Unlike the pointer members, the session lives as long as the test object and is handed to
    // each ServiceApi that init builds.
    Session m_session;
    std::unique_ptr<ServiceApi> m_api;
    std::unique_ptr<FakeUpdateHost> m_window;
    // The updater holds the settings, the API and the window, so cleanup resets it first; between
    // tests init replaces each of them.
    std::unique_ptr<Updater> m_updater;
    QString m_exe;

private slots:
    // Boxes are recorded for records() and answered from setNextAnswer, so no test waits on a
    // user.
    void initTestCase() { MessageBox::setScripted(true); }

    void init()
    {
        // Each row counts only the boxes it caused.
        MessageBox::clearRecords();
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<CannedHttpServer>();
        // Until serve registers a path, every request gets this error page, which is how an
        // unexpected request fails.
        m_server->setResponse(404, QByteArrayLiteral("<html>404 Not Found</html>"));
        m_settings = std::make_unique<Settings>(m_dir->filePath(QStringLiteral("config.ini")));
        m_settings->WriteIni(IniKey::PrimaryApiHost, m_server->host());
        m_api = std::make_unique<ServiceApi>(*m_settings, m_session);
        // The check asks the primary host even while the backup is in use.
        m_api->setApiHost(QStringLiteral("127.0.0.1:9"));
        m_window = std::make_unique<FakeUpdateHost>();
        m_updater = std::make_unique<Updater>(*m_settings, *m_api, *m_window);

        // The executable sits beside config.ini, so install can list the whole folder to find
        // stray files.
        m_exe = m_dir->filePath(QStringLiteral("tovalu"));
        QFile exe(m_exe);
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.write(kOldExecutable);
        exe.close();
        // Owner read, write and execute let the updater replace the file; install then checks that
        // the new file is still executable.
        QVERIFY(exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_updater->setExecutablePath(m_exe);
    }

    void cleanup()
    {
        m_updater.reset();
        m_window.reset();
        // The bounds are process-wide, so slowDownloadGivenUp's tight limits would otherwise cut
        // short the downloads of the tests that follow.
        UpdateDownloadBounds::set({});
    }

    void check_data()
    {
        // Client versions are 1.6.revision. verflag is the channel the request must name, title is
        // the one expected box's title (empty for no box), and downloads says whether the window
        // turns to updating.
        QTest::addColumn<int>("revision");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("autoUpdate");
        QTest::addColumn<QString>("verid");
        QTest::addColumn<MessageBox::Answer>("answer");
        QTest::addColumn<int>("found");
        QTest::addColumn<QString>("verflag");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("downloads");

        using MB = MessageBox;
        QTest::newRow("same version") << 7 << 0 << "" << "167" << MB::AnswerOk << 0 << "0" << "" << false;
        QTest::newRow("older version") << 7 << 1 << "" << "166" << MB::Yes << 0 << "1" << "" << false;
        QTest::newRow("decimal verid cut to its whole part")
            << 7 << 0 << "" << "167.9" << MB::AnswerOk << 0 << "0" << "" << false;
        QTest::newRow("unreadable verid") << 7 << 0 << "" << "最新" << MB::AnswerOk << 0 << "0" << "" << false;
        // The message rows show revision 10 reported as V16.1.0, so an offered 168 is below the
        // client and is not new, while 1611 is.
        QTest::newRow("revision 10 compared as a number")
            << 10 << 0 << "" << "168" << MB::AnswerOk << 0 << "0" << "" << false;
        QTest::newRow("newer stable: told, then downloaded")
            << 7 << 0 << "0" << "168" << MB::AnswerOk << 1 << "0" << "提示" << true;
        QTest::newRow("newer test accepted")
            << 7 << 1 << "" << "168" << MB::Yes << 1 << "1" << "询问" << true;
        QTest::newRow("newer test declined: still found")
            << 7 << 1 << "" << "168" << MB::No << 1 << "1" << "询问" << false;
        // With AutoUpdate at "1", a check on channel 0 still asks with verflag=1 and gets the
        // test-channel question.
        QTest::newRow("AutoUpdate asks the test channel")
            << 7 << 0 << "1" << "168" << MB::No << 1 << "1" << "询问" << false;
    }
    void check()
    {
        QFETCH(int, revision);
        QFETCH(int, channel);
        QFETCH(QString, autoUpdate);
        QFETCH(QString, verid);
        QFETCH(MessageBox::Answer, answer);
        QFETCH(QString, verflag);
        QFETCH(QString, title);
        QFETCH(bool, downloads);
        m_updater->setClientVersion(1, 6, revision);
        m_settings->WriteIni(IniKey::AutoUpdate, autoUpdate);
        offer(verid);
        MessageBox::setNextAnswer(answer);

        // QTEST compares the result with the row's found column, which is why found is never
        // fetched.
        QTEST(m_updater->CheckForUpdate(channel), "found");

        // Only the version request is present even in rows that download, so the download starts
        // after CheckForUpdate returns and is waited for below.
        QCOMPARE(m_server->targets(), QStringList(kVersionPath + QStringLiteral("?verflag=") + verflag));
        const QList<MessageBox::Record> records = MessageBox::records();
        QCOMPARE(records.size(), title.isEmpty() ? 0 : 1);
        if (!title.isEmpty())
            QCOMPARE(records.first().title, title);
        if (downloads) {
            // One true means the window was put into its updating state once and had not yet been
            // put back.
            QCOMPARE(m_window->updating, QList<bool>({true}));
            QTRY_COMPARE(this->downloads(), 1);
        } else {
            QVERIFY(m_window->updating.isEmpty());
        }
    }

    void noReplyMeansNothingNew_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty reply") << 200 << QByteArray();
        QTest::newRow("error page") << 500 << QByteArray("<html>500 Internal Server Error</html>");
    }
    void noReplyMeansNothingNew()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_server->serve(kVersionPath, body, status);
        // An empty body or an error page counts as no newer version: 0 found, no box, no update
        // started.
        QCOMPARE(m_updater->CheckForUpdate(1), 0);
        QVERIFY(MessageBox::records().isEmpty());
        QVERIFY(m_window->updating.isEmpty());
    }

    void message_data()
    {
        QTest::addColumn<int>("revision");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("verid");
        QTest::addColumn<MessageBox::Icon>("icon");
        QTest::addColumn<QString>("text");
        // The verdesc text is appended unchanged after a blank line and a heading, its CRLF line
        // breaks kept.
        const QString changes = QStringLiteral("\r\n\r\n新版更新内容:\r\n\r\n1.修复已知问题\r\n2.提高稳定性");
        QTest::newRow("stable")
            << 7 << 0 << "168" << MessageBox::Information
            << QStringLiteral("发现最新稳定版本，请升级！\r\n当前版本号: V1.6.7\r\n"
                              "最新版本号: V1.6.8  发布于:2024-05-01")
                   + changes;
        QTest::newRow("test, revision 10")
            << 10 << 1 << "1611" << MessageBox::Question
            << QStringLiteral("发现最新测试版本，请选择是否升级？\r\n当前版本号: V16.1.0\r\n"
                              "最新版本号: V16.1.1  发布于:2024-05-01")
                   + changes;
    }
    void message()
    {
        QFETCH(int, revision);
        QFETCH(int, channel);
        QFETCH(QString, verid);
        m_updater->setClientVersion(1, 6, revision);
        offer(verid);
        // Answering No keeps the test channel's question from starting a download; the stable
        // notice shows anyway.
        MessageBox::setNextAnswer(MessageBox::No);

        QCOMPARE(m_updater->CheckForUpdate(channel), 1);

        QCOMPARE(MessageBox::records().size(), 1);
        QTEST(MessageBox::records().first().icon, "icon");
        QTEST(MessageBox::records().first().text, "text");
    }

    // A client that cannot replace its executable says why and opens the
    // new version's own download address, which the service serves.
    void notInstalledWhereItCannotWrite_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("reason");
        QTest::newRow("installed by the package manager")
            << QStringLiteral("/usr/bin/tovalu")
            << QStringLiteral("本机的Tovalu由系统的软件包管理器安装，无法自动升级，请用软件包管理器升级。");
        QTest::newRow("unpacked into a read-only folder")
            << QString() << QStringLiteral("Tovalu所在的文件夹不可写入，无法自动升级。");
    }
    void notInstalledWhereItCannotWrite()
    {
        QFETCH(QString, executable);
        QFETCH(QString, reason);
        if (executable.isEmpty())
            executable = QDir(readOnlyFolder(m_dir->path())).filePath(QStringLiteral("tovalu"));
        QStringList opened;
        // The opener collects addresses instead of opening them; the list is read right after the
        // check, while the captured reference is still live.
        m_updater->setPageOpener([&opened](const QString &url) { opened.append(url); });
        m_updater->setExecutablePath(executable);
        offer(QStringLiteral("168"), UpdateSigning::signWithTestKey(168, kNewExecutable));
        m_server->serve(kDownloadPath, kNewExecutable);

        QCOMPARE(m_updater->CheckForUpdate(0), 1);

        const QList<MessageBox::Record> records = MessageBox::records();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().icon, MessageBox::Information);
        QVERIFY(records.first().text.startsWith(QStringLiteral("发现最新稳定版本，请升级！\r\n")));
        QVERIFY(records.first().text.endsWith(QStringLiteral("\r\n\r\n") + reason
                                              + QStringLiteral("新版本可从即将打开的下载地址获取。")));
        QCOMPARE(opened, QStringList(QStringLiteral("http://") + m_server->host() + kDownloadPath));
        // Nothing is fetched, the window stays usable.
        QVERIFY(m_window->updating.isEmpty());
        // Only the version request reached the server: no download was tried.
        QCOMPARE(m_server->targets().size(), 1);
    }

    void install_data()
    {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("installed");
        // Each failing row changes one thing from this signature, made for version 168 over the
        // exact served bytes; the row signed for 166 shows that a valid signature made for another
        // version number is refused.
        const QString good = UpdateSigning::signWithTestKey(168, kNewExecutable);
        QTest::newRow("signed executable") << kNewExecutable << 200 << good << true;
        QTest::newRow("error page instead of the file")
            << QByteArray("<html>500 Internal Server Error</html>") << 500 << good << false;
        QTest::newRow("nothing downloaded") << QByteArray() << 200 << good << false;
        QTest::newRow("unsigned") << kNewExecutable << 200 << QString() << false;
        QTest::newRow("signed by a stranger")
            << kNewExecutable << 200 << UpdateSigning::signWithOtherKey(168, kNewExecutable) << false;
        // An older build with its own valid signature, offered as the newer version.
        QTest::newRow("older build offered as newer")
            << kNewExecutable << 200 << UpdateSigning::signWithTestKey(166, kNewExecutable) << false;
    }
    void install()
    {
        QFETCH(QByteArray, served);
        QFETCH(int, status);
        QFETCH(QString, signature);
        QFETCH(bool, installed);
        offer(QStringLiteral("168"), signature);
        m_server->serve(kDownloadPath, served, status);

        QCOMPARE(m_updater->CheckForUpdate(0), 1);
        // Success closes the window; failure puts the window back, adding a second updating entry.
        // Either ends the wait.
        QTRY_VERIFY(m_window->closed > 0 || m_window->updating.size() > 1);

        const QList<MessageBox::Record> records = MessageBox::records();
        // The first box is the stable-version notice; the second reports the result.
        QCOMPARE(records.size(), 2);
        const QStringList files = QDir(m_dir->path()).entryList(QDir::Files);
        if (installed) {
            QCOMPARE(records.last().icon, MessageBox::Information);
            QCOMPARE(records.last().text, QStringLiteral("版本升级完成，请重新启动软件！"));
            QCOMPARE(m_window->closed, 1);
            QCOMPARE(m_window->updating, QList<bool>({true}));
            QCOMPARE(fileBytes(m_exe), kNewExecutable);
            QCOMPARE(fileBytes(m_dir->filePath(QStringLiteral("tovalu.bak"))), kOldExecutable);
            QVERIFY(QFileInfo(m_exe).isExecutable());
            // Exactly these three files remain, so no partly written download is left behind.
            QCOMPARE(files, QStringList({"config.ini", "tovalu", "tovalu.bak"}));
            // The notice showed how much had come, up to the whole file.
            QVERIFY(!m_window->progress.isEmpty());
            QCOMPARE(m_window->progress.last(), (QPair<qint64, qint64>(served.size(), served.size())));
        } else {
            QCOMPARE(records.last().icon, MessageBox::Critical);
            QCOMPARE(records.last().title, QStringLiteral("失败"));
            QCOMPARE(records.last().text, kRefused);
            QCOMPARE(m_window->closed, 0);
            // On failure the window is put into updating and then back out.
            QCOMPARE(m_window->updating, QList<bool>({true, false}));
            QCOMPARE(fileBytes(m_exe), kOldExecutable);
            // No backup is left after a refused download.
            QCOMPARE(files, QStringList({"config.ini", "tovalu"}));
        }
    }

    // A download that trickles, or takes too long however steadily it comes,
    // is given up and told like any failed download; the window comes back.
    void slowDownloadGivenUp_data()
    {
        QTest::addColumn<int>("byteEveryMs");
        QTest::addColumn<int>("wholeMs");
        QTest::addColumn<int>("windowMs");
        QTest::addColumn<int>("leastBytes");
        // One byte every 40 ms brings about 10 bytes in each 400 ms window, under the 100
        // required, so the rate check ends it while the whole-download limit is far off. In the
        // second row, 4000-odd bytes at one per 2 ms need over 8 seconds, so the 600 ms whole
        // limit ends it first, and the window check cannot trip with zero bytes required.
        QTest::newRow("a byte now and then") << 40 << 600000 << 400 << 100;
        QTest::newRow("longer than a download may take") << 2 << 600 << 600000 << 0;
    }
    void slowDownloadGivenUp()
    {
        QFETCH(int, byteEveryMs);
        UpdateDownloadBounds::Bounds bounds;
        QFETCH(int, wholeMs);
        QFETCH(int, windowMs);
        QFETCH(int, leastBytes);
        bounds.wholeMs = wholeMs;
        bounds.windowMs = windowMs;
        bounds.leastBytes = leastBytes;
        UpdateDownloadBounds::set(bounds);
        // The extra 4000 bytes keep the trickle running long past both limits.
        const QByteArray large = kNewExecutable + QByteArray(4000, 'x');
        offer(QStringLiteral("168"), UpdateSigning::signWithTestKey(168, large));
        m_server->serve(kDownloadPath, large);

        QCOMPARE(m_updater->CheckForUpdate(0), 1);
        // The version reply came at once; the file comes a byte at a time.
        m_server->setTrickle(byteEveryMs);
        // The first row needs at least one 400 ms window to fail, so the wait allows 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->updating.size(), 2, 10000);

        QCOMPARE(m_window->updating, QList<bool>({true, false}));
        QCOMPARE(MessageBox::records().size(), 2);
        QCOMPARE(MessageBox::records().last().title, QStringLiteral("失败"));
        QCOMPARE(MessageBox::records().last().text, kRefused);
        QCOMPARE(m_window->closed, 0);
        QCOMPARE(fileBytes(m_exe), kOldExecutable);
    }

    // A second check while the download runs says so and starts nothing: the
    // new version is installed once, and the backup keeps the old executable.
    void oneUpdateAtATime()
    {
        offer(QStringLiteral("168"), UpdateSigning::signWithTestKey(168, kNewExecutable));
        m_server->serve(kDownloadPath, kNewExecutable);
        QCOMPARE(m_updater->CheckForUpdate(0), 1);

        // The answer is for the second check, which asks on the test channel while the first
        // download is still running.
        MessageBox::setNextAnswer(MessageBox::Yes);
        QCOMPARE(m_updater->CheckForUpdate(1), 1);
        QTRY_COMPARE(m_window->closed, 1);
        // Gives a second install, had one been started, time to show before the counts are taken.
        QTest::qWait(300);

        QCOMPARE(m_window->closed, 1);
        QCOMPARE(downloads(), 1);
        // The busy check never asked the server for a version.
        QCOMPARE(m_server->targets().filter(kVersionPath).size(), 1);
        QStringList texts;
        for (const MessageBox::Record &record : MessageBox::records())
            texts << record.text;
        // The boxes are, in order: the first check's notice, the busy message and the completion
        // notice.
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts[1], Updater::BusyText);
        QCOMPARE(texts[2], QStringLiteral("版本升级完成，请重新启动软件！"));
        QCOMPARE(fileBytes(m_exe), kNewExecutable);
        QCOMPARE(fileBytes(m_dir->filePath(QStringLiteral("tovalu.bak"))), kOldExecutable);
    }
};

QTEST_MAIN(TestUpdate)
#include "test_update.moc"
