#include "app/Startup.h"
#include "platform/CrashReport.h"
#include "ui/MessageBox.h"

#include "GuiFixture.h"
#include "ServiceProcess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kToldPrefix = QStringLiteral("程序上次意外退出,错误报告已保存在");
// The demo account's saved password, as config.ini keeps it.
const QString kSavedPassword = QStringLiteral("49ba59abbe56e057");

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

class TestCrashReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MessageBox::setScripted(true); }
    void init() { MessageBox::clearRecords(); }

    // The real client, logged in against the service, crashes through the
    // test builds' switch over the report of an earlier crash already told.
    void crashLeavesAReport();
    // The next start tells the agent where the report is, once.
    void startTellsOnce();
};

void TestCrashReport::crashLeavesAReport()
{
    ServiceProcess service;
    QVERIFY(service.start());
    QTemporaryDir dir;
    const QString client = dir.filePath(QStringLiteral("tovalu"));
    QVERIFY(QFile::copy(QStringLiteral(TOVALU_BIN_DIR "/tovalu"), client));
    writeFile(dir.filePath(QStringLiteral("config.ini")),
              QStringLiteral("[Setting]\nPrimaryApiHost=%1\nBackupApiHost=%1\nPortalHost=%1\nAuxApiHost=%1\n"
                             "LoginName=demo\nPassWord=%2\nSavePass=1\nAutoLogin=1\nNoSafeInfo=1\n")
                  .arg(service.host(), kSavedPassword)
                  .toUtf8());
    const QDir reports(dir.filePath(QStringLiteral("CrashReport")));
    QVERIFY(reports.mkpath(QStringLiteral(".")));
    writeFile(reports.filePath(QStringLiteral("report.txt")), "an earlier crash");
    writeFile(reports.filePath(QStringLiteral("told")), "");

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    // A Chinese system: no warning about the locale holds up the start.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(dir.path());
    const QDateTime started = QDateTime::currentDateTimeUtc().addSecs(-1);
    process.start(client, {QStringLiteral("--crash-for-test")});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        QFAIL(qPrintable(QLatin1String("the client did not crash: ") + QString::fromUtf8(process.readAll())));
    }
    const QDateTime ended = QDateTime::currentDateTimeUtc().addSecs(1);
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);

    const QString report = readText(reports.filePath(QStringLiteral("report.txt")));
    const QStringList lines = report.split(u'\n');
    QVERIFY2(lines.size() > 5, qPrintable(report));
    QVERIFY2(QRegularExpression(QStringLiteral("^Tovalu \\d+\\.\\d+\\.\\d+ crash report$")).match(lines[0]).hasMatch(),
             qPrintable(lines[0]));
    QVERIFY(lines[1].startsWith(QLatin1String("time: ")));
    QDateTime time = QDateTime::fromString(lines[1].mid(6), QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
    time.setTimeSpec(Qt::UTC);
    QVERIFY2(time >= started && time <= ended, qPrintable(lines[1]));
    QCOMPARE(lines[2], QStringLiteral("cause: SIGSEGV (invalid memory access)"));

    // The last request by its path alone (it may be cut off by the crash
    // before the service logs it); the client had logged in.
    QVERIFY2(QRegularExpression(QStringLiteral("^last request: /[A-Za-z0-9_./-]+$")).match(lines[3]).hasMatch(),
             qPrintable(lines[3]));
    QStringList sentPaths;
    for (const QJsonValue &request : service.requests())
        sentPaths << request.toObject().value(QStringLiteral("path")).toString();
    QVERIFY2(sentPaths.contains(QStringLiteral("/api/user/login.asp")), qPrintable(sentPaths.join(u' ')));
    QVERIFY(!report.contains(u'?'));
    QVERIFY(!report.contains(kSavedPassword));
    QVERIFY(!report.contains(QLatin1String("token"), Qt::CaseInsensitive));

    QCOMPARE(lines[4], QStringLiteral("backtrace:"));
    QVERIFY2(lines[5].contains(QLatin1String("tovalu")), qPrintable(report));
    // A new report is told again, though the earlier one was.
    QVERIFY(!reports.exists(QStringLiteral("told")));
}

void TestCrashReport::startTellsOnce()
{
    ClientFolder folder;
    const QDir reports(QDir(folder.context.appFolder()).filePath(QStringLiteral("CrashReport")));
    QVERIFY(reports.mkpath(QStringLiteral(".")));
    writeFile(reports.filePath(QStringLiteral("report.txt")), "Tovalu crash report");

    Startup startup(folder.context);
    QVERIFY(startup.run());
    QCOMPARE(MessageBox::records().size(), 1);
    QCOMPARE(MessageBox::records().first().icon, MessageBox::Information);
    QCOMPARE(MessageBox::records().first().text, kToldPrefix + QDir::toNativeSeparators(reports.path()));
    // The report stays for the agent to send; it is not told again.
    QVERIFY(reports.exists(QStringLiteral("report.txt")));
    QCOMPARE(CrashReport::takeUntold(folder.context.appFolder()), QString());
}

QTEST_MAIN(TestCrashReport)
#include "test_crash_report.moc"
