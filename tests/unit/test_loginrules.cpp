// The login's pure rules: reading the service's times, the clock check and the
// name shown for the account.

#include "account/LoginRules.h"

#include <QTest>

// Each slot is a Qt Test case fed by the _data slot of the same name.
class TestLoginRules : public QObject
{
    Q_OBJECT

private slots:
    void parseServiceTime_data();
    void parseServiceTime();
    void clockCheck_data();
    void clockCheck();
    void shownLoginName_data();
    void shownLoginName();
};

void TestLoginRules::parseServiceTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime morning(QDate(2024, 5, 1), QTime(8, 30, 0));
    QTest::newRow("service form") << QStringLiteral("2024-05-01 08:30:00") << morning;
    // Slashes and single-digit month, day and hour are accepted as well as the service's own form.
    QTest::newRow("slashes, no leading zeros") << QStringLiteral("2024/5/1 8:30:00") << morning;
    QTest::newRow("blanks around") << QStringLiteral("  2024-05-01 08:30:00 ") << morning;
    // Missing seconds read as zero, and a date alone reads as midnight.
    QTest::newRow("without seconds") << QStringLiteral("2024-05-01 08:30") << morning;
    QTest::newRow("date alone") << QStringLiteral("2024-05-01") << QDateTime(QDate(2024, 5, 1), QTime(0, 0));
    QTest::newRow("empty") << QString() << QDateTime();
    QTest::newRow("not a date") << QStringLiteral("yesterday") << QDateTime();
    // A day that does not exist gives no value rather than a shifted date.
    QTest::newRow("impossible day") << QStringLiteral("2024-02-30 10:00:00") << QDateTime();
}

void TestLoginRules::parseServiceTime()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);

    const auto parsed = LoginRules::parseServiceTime(text);
    QCOMPARE(parsed.has_value(), expected.isValid());
    if (parsed)
        QCOMPARE(*parsed, expected);
}

void TestLoginRules::clockCheck_data()
{
    QTest::addColumn<QDateTime>("service");
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<bool>("warn");

    // 10:59 sits one minute before an hour, so the minute-later row below crosses an extra hour
    // boundary.
    const QDateTime service(QDate(2024, 5, 1), QTime(10, 59, 0));
    QTest::newRow("same time") << service << service << false;
    // Exactly six hours either way is no warning; seven hours is, whether the local clock is ahead
    // or behind.
    QTest::newRow("six hours ahead") << service << service.addSecs(6 * 3600) << false;
    QTest::newRow("seven hours ahead") << service << service.addSecs(7 * 3600) << true;
    QTest::newRow("seven hours behind") << service << service.addSecs(-7 * 3600) << true;
    // Hour boundaries count, not elapsed time: 10:59 to 17:00 crosses seven.
    QTest::newRow("six hours and a minute, seven boundaries") << service << service.addSecs(6 * 3600 + 60) << true;
    QTest::newRow("six hours 59, six boundaries")
        << QDateTime(QDate(2024, 5, 1), QTime(10, 0)) << QDateTime(QDate(2024, 5, 1), QTime(16, 59)) << false;
    // The count runs across midnight: 22:00 to 05:00 on the next day crosses seven boundaries.
    QTest::newRow("across midnight") << QDateTime(QDate(2024, 5, 1), QTime(22, 0))
                                     << QDateTime(QDate(2024, 5, 2), QTime(5, 0)) << true;
    QTest::newRow("a day off") << service << service.addDays(1) << true;
}

void TestLoginRules::clockCheck()
{
    QFETCH(QDateTime, service);
    QFETCH(QDateTime, local);
    QFETCH(bool, warn);

    QCOMPARE(LoginRules::clockOffBeyondSixHours(service, local), warn);
}

void TestLoginRules::shownLoginName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("shown");

    QTest::newRow("mobile number") << QStringLiteral("13800138000") << QStringLiteral("13800138000")
                                   << QStringLiteral("13800138000");
    // When the service's name is a recognised mobile number or an e-mail address, the name typed
    // at login is shown instead.
    QTest::newRow("typed alias of a mobile account") << QStringLiteral("shop-a") << QStringLiteral("15912345678")
                                                     << QStringLiteral("shop-a");
    QTest::newRow("e-mail, any case") << QStringLiteral("me") << QStringLiteral("Agent_01@Mail.COM")
                                      << QStringLiteral("me");
    // For a plain name the service's spelling wins, here in lower case.
    QTest::newRow("plain name") << QStringLiteral("DEMO") << QStringLiteral("demo") << QStringLiteral("demo");
    // A number with this prefix, or one too short to be a mobile number, is shown as the service
    // gives it.
    QTest::newRow("number of another network") << QStringLiteral("x") << QStringLiteral("17012345678")
                                               << QStringLiteral("17012345678");
    QTest::newRow("too short for a mobile number") << QStringLiteral("x") << QStringLiteral("13812")
                                                   << QStringLiteral("13812");
}

void TestLoginRules::shownLoginName()
{
    QFETCH(QString, typed);
    QFETCH(QString, service);
    QFETCH(QString, shown);

    QCOMPARE(LoginRules::shownLoginName(typed, service), shown);
}

QTEST_GUILESS_MAIN(TestLoginRules)
#include "test_loginrules.moc"
