/*
 * Checks the head lines that CrashText::appendHead writes. The time line is compared with what
 * QDateTime prints for the same second in UTC. The last-request line is compared with the path
 * last given to CrashReport::noteRequest.
 */
#include "platform/CrashReport.h"
#include "platform/CrashText.h"

#include <QDateTime>
#include <QTest>

// The head of a crash report, formed without the C library's time functions
// or the heap.
class TestCrashText : public QObject
{
    Q_OBJECT

private:
    static QStringList headLines(long long unixTime)
    {
        CrashText text;
        text.appendHead(unixTime, "SIGSEGV");
        return QString::fromUtf8(text.data(), qsizetype(text.size())).split(u'\n');
    }

private slots:
    void timeInUtc_data()
    {
        QTest::addColumn<qint64>("unixTime");
        QTest::newRow("the epoch") << qint64(0);
        QTest::newRow("a leap day") << qint64(951825600);        // 2000-02-29 12:00:00
        QTest::newRow("the last second of a year") << qint64(1704067199);
        QTest::newRow("a century that is no leap year") << qint64(4107542399); // 2100-02-28 23:59:59
        // -1 is one second before the epoch, so the formatted day must step back across a year
        // boundary.
        QTest::newRow("before the epoch") << qint64(-1);
    }

    void timeInUtc()
    {
        QFETCH(qint64, unixTime);
        const QString expected = QDateTime::fromSecsSinceEpoch(unixTime, Qt::UTC)
                                     .toString(QStringLiteral("'time: 'yyyy-MM-dd HH:mm:ss' UTC'"));
        QCOMPARE(headLines(unixTime).value(1), expected);
    }

    void lastRequestPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a path") << QStringLiteral("/api/order/submit.asp") << QStringLiteral("/api/order/submit.asp");
        // 255 bytes at most, cut on a whole character: 85 three-byte characters
        // and a slash make 256 bytes, so the last character goes.
        const QString chinese = QStringLiteral("/") + QString(85, QChar(0x5145));
        // The shown text is the slash and 84 characters, 1 + 84 × 3 = 253 bytes; the 85th
        // character would make 256.
        QTest::newRow("cut on a whole character") << chinese << chinese.left(85);
    }

    void lastRequestPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        CrashReport::noteRequest(path);
        QCOMPARE(headLines(0).value(3), QStringLiteral("last request: ") + shown);
    }
};

QTEST_MAIN(TestCrashText)
#include "test_crash_text.moc"
