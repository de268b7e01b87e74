// The service fixture fails the test that started a service which ends badly:
// a sanitizer's report or a status other than 0 from a service that a GUI or
// service test started never passes unseen. A stand-in service (a shell
// script) ends as each case says; this program runs itself as the test that
// uses it and reads that run's verdict.

#include "ServiceProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Prints the fixture's listening line, then on SIGTERM prints $REPORT on
// stderr and ends with $STATUS, or dies of a signal when $STATUS is "signal";
// with $STATUS "early" it ends with 1 at once, as a service dying mid-test.
const char StandIn[] = R"(#!/bin/sh
ending() {
  printf '%s\n' "$REPORT" >&2
  if [ "$STATUS" = signal ]; then kill -KILL $$; fi
  exit "$STATUS"
}
trap ending TERM
echo "listening 127.0.0.1:9"
if [ "$STATUS" = early ]; then exit 1; fi
while :; do sleep 0.05; done
)";

// The test that uses the fixture, run as a child program.
class UsesService : public QObject
{
    Q_OBJECT

public:
    explicit UsesService(const QString &program)
        : m_program(program)
    {
    }

private slots:
    void runsAService()
    {
        if (qEnvironmentVariable("HOLDER") == QLatin1String("test object")) {
            m_kept = std::make_unique<ServiceProcess>(m_program);
            QVERIFY(m_kept->start());
            return;
        }
        ServiceProcess service(m_program);
        QVERIFY(service.start());
        if (qEnvironmentVariable("STATUS") == QLatin1String("early"))
            QTRY_VERIFY(!service.isRunning()); // the test goes on, the service is gone
        if (qEnvironmentVariableIsSet("JUDGED"))
            QCOMPARE(service.stop(), qEnvironmentVariableIntValue("JUDGED"));
    }

private:
    QString m_program;
    std::unique_ptr<ServiceProcess> m_kept; // ends after every test function
};

} // namespace

class TestServiceProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void serviceEndingDecidesTheTest_data();
    void serviceEndingDecidesTheTest();

private:
    QTemporaryDir m_dir;
    QString m_standIn;
};

void TestServiceProcess::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_standIn = m_dir.filePath(QStringLiteral("service.sh"));
    QFile file(m_standIn);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(StandIn);
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestServiceProcess::serviceEndingDecidesTheTest_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("said");

    const QString asanReport = QStringLiteral(
        "=================================================================\n"
        "==4242==ERROR: LeakSanitizer: detected memory leaks\n"
        "Direct leak of 64 byte(s) in 1 object(s) allocated from:\n"
        "    #0 0x7f in operator new(unsigned long)");
    QTest::newRow("ends with 0") << QStringList{"STATUS=0"} << true << QString();
    QTest::newRow("ends with 3") << QStringList{"STATUS=3"} << false << QStringLiteral("ended with status 3");
    QTest::newRow("dies of a signal") << QStringList{"STATUS=signal"} << false
                                      << QStringLiteral("was killed or crashed");
    QTest::newRow("ends by itself mid-test") << QStringList{"STATUS=early"} << false
                                             << QStringLiteral("ended with status 1");
    QTest::newRow("leak report, status 0") << QStringList{"STATUS=0", "REPORT=" + asanReport} << false
                                           << QStringLiteral("Direct leak of 64 byte(s)");
    QTest::newRow("undefined behaviour, status 0")
        << QStringList{"STATUS=0", "REPORT=service/Orders.cpp:12:5: runtime error: signed integer overflow"} << false
        << QStringLiteral("signed integer overflow");
    QTest::newRow("status judged by the test") << QStringList{"STATUS=3", "JUDGED=3"} << true << QString();
    QTest::newRow("leak report, status judged by the test")
        << QStringList{"STATUS=0", "JUDGED=0", "REPORT=" + asanReport} << false
        << QStringLiteral("detected memory leaks");
    QTest::newRow("held by the test object, ends with 0")
        << QStringList{"STATUS=0", "HOLDER=test object"} << true << QString();
    QTest::newRow("held by the test object, ends with 3")
        << QStringList{"STATUS=3", "HOLDER=test object"} << false << QStringLiteral("ended with status 3");
}

void TestServiceProcess::serviceEndingDecidesTheTest()
{
    QFETCH(QStringList, environment);
    QFETCH(bool, passes);
    QFETCH(QString, said);

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STAND_IN_SERVICE"), m_standIn);
    for (const QString &assignment : environment)
        env.insert(assignment.section(QLatin1Char('='), 0, 0), assignment.section(QLatin1Char('='), 1));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(run.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(run.readAll());

    const bool passed = run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    QVERIFY2(passed == passes, qPrintable(output));
    QVERIFY2(output.contains(said), qPrintable(output));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString standIn = qEnvironmentVariable("STAND_IN_SERVICE");
    if (!standIn.isEmpty()) {
        UsesService test(standIn);
        return QTest::qExec(&test);
    }
    TestServiceProcess test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_service_process.moc"
