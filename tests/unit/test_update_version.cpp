/*
 * Checks the UpdateVersion helpers in three parts: packing major, minor and revision into one
 * number and printing a number back as dotted text; reading the offered version string into an
 * optional number; and cutting a release timestamp down to a date. Each check is data-driven: a
 * _data slot adds named rows, and Qt Test runs the matching slot once per row, fetching the
 * columns by name.
 */
#include "update/UpdateVersion.h"

#include <QTest>

class TestUpdateVersion : public QObject
{
    Q_OBJECT

private slots:
    // A revision of 10 or more lengthens the number; it stays a number.
    void numberAndText_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("built version") << 1 << 6 << 7 << qint64(167) << "1.6.7";
        // The number 1610 prints as 16.1.0, not 1.6.10, because text reads the last digit as
        // revision and the digit before it as minor.
        QTest::newRow("revision 10") << 1 << 6 << 10 << qint64(1610) << "16.1.0";
        QTest::newRow("zeros kept") << 2 << 0 << 0 << qint64(200) << "2.0.0";
        // All digits before the last two go to major, so 1023 prints as 10.2.3.
        QTest::newRow("major 10") << 10 << 2 << 3 << qint64(1023) << "10.2.3";
        // Missing high digits print as zeros, so 7 prints as 0.0.7.
        QTest::newRow("single digit") << 0 << 0 << 7 << qint64(7) << "0.0.7";
    }
    void numberAndText()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, revision);
        QFETCH(qint64, number);
        QCOMPARE(UpdateVersion::number(major, minor, revision), number);
        // The text is built from the expected number rather than the computed one, so a fault in
        // number() and a fault in text() each fail on their own.
        QTEST(UpdateVersion::text(number), "text");
    }

    void offeredNumber_data()
    {
        QTest::addColumn<QString>("verid");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("number");
        QTest::newRow("plain") << "168" << true << qint64(168);
        QTest::newRow("blanks") << " 1610 " << true << qint64(1610);
        // The fraction is dropped, not rounded, so 168.9 gives 168.
        QTest::newRow("decimal cut, not rounded") << "168.9" << true << qint64(168);
        QTest::newRow("negative") << "-3" << true << qint64(-3);
        QTest::newRow("empty reply") << "" << false << qint64(0);
        QTest::newRow("text") << "v168" << false << qint64(0);
        QTest::newRow("error page") << "<html>500</html>" << false << qint64(0);
        // A value beyond any representable number counts as unreadable instead of being clamped.
        QTest::newRow("beyond any version") << "1e400" << false << qint64(0);
    }
    void offeredNumber()
    {
        QFETCH(QString, verid);
        QFETCH(bool, readable);
        const auto number = UpdateVersion::offeredNumber(verid);
        QCOMPARE(number.has_value(), readable);
        // The value is dereferenced only on readable rows, because the others yield an empty
        // optional.
        if (readable)
            QTEST(*number, "number");
    }

    void releaseDate_data()
    {
        QTest::addColumn<QString>("vertime");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date and time") << "2024-05-01 12:30:00" << "2024-05-01";
        // One-digit month and day are padded to two digits, and the time is dropped.
        QTest::newRow("short fields") << "2024-5-1 8:03:00" << "2024-05-01";
        QTest::newRow("slashes") << "2024/05/01 08:00:00" << "2024-05-01";
        QTest::newRow("date only") << "2024-12-31" << "2024-12-31";
        // Text that holds no date comes back unchanged, and empty stays empty.
        QTest::newRow("no date") << "soon" << "soon";
        QTest::newRow("empty") << "" << "";
    }
    void releaseDate()
    {
        QFETCH(QString, vertime);
        QTEST(UpdateVersion::releaseDate(vertime), "shown");
    }
};

QTEST_GUILESS_MAIN(TestUpdateVersion)
#include "test_update_version.moc"
