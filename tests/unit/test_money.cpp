// Amounts as the service writes them: exact decimal rounding, text that is
// not a number kept as it is, and comparisons such as the login's reminder
// threshold.

#include "core/Money.h"

#include <QTest>

// Tests Money's parsing, display rounding, comparison and multiplication through its public calls
// only.
class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void toText_data();
    void toText();
    void compare_data();
    void compare();
    void arithmetic();
};

// Rounding is half away from zero at the requested decimals. 9.995 carries to 10.00, and 2.5 with
// 0 decimals gives 3. -0.001 shows as 0.00, with no minus sign left on a zero. Surrounding blanks
// and a plus sign are dropped from a number. Text that is not one plain decimal, or is out of
// range, comes back unchanged with its blanks: two points, a lone sign or point, inf, or too many
// digits.
void TestMoney::toText_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");

    QTest::newRow("two decimals") << QStringLiteral("12.5") << 2 << QStringLiteral("12.50");
    QTest::newRow("whole") << QStringLiteral("500") << 2 << QStringLiteral("500.00");
    QTest::newRow("leading integer digit") << QStringLiteral(".5") << 2 << QStringLiteral("0.50");
    QTest::newRow("trailing point") << QStringLiteral("7.") << 2 << QStringLiteral("7.00");
    QTest::newRow("zero") << QStringLiteral("0") << 2 << QStringLiteral("0.00");
    QTest::newRow("blanks and plus") << QStringLiteral(" +8.1 ") << 2 << QStringLiteral("8.10");
    QTest::newRow("negative") << QStringLiteral("-3.456") << 2 << QStringLiteral("-3.46");
    QTest::newRow("negative rounding to zero") << QStringLiteral("-0.001") << 2 << QStringLiteral("0.00");
    // Written digits decide, not the nearest binary fraction (1.00499999...).
    QTest::newRow("half up 1.005") << QStringLiteral("1.005") << 2 << QStringLiteral("1.01");
    QTest::newRow("half up 2.675") << QStringLiteral("2.675") << 2 << QStringLiteral("2.68");
    QTest::newRow("half up 1.015") << QStringLiteral("1.015") << 2 << QStringLiteral("1.02");
    QTest::newRow("half away from zero") << QStringLiteral("-2.675") << 2 << QStringLiteral("-2.68");
    QTest::newRow("below half") << QStringLiteral("1.0049999") << 2 << QStringLiteral("1.00");
    QTest::newRow("carry into yuan") << QStringLiteral("9.995") << 2 << QStringLiteral("10.00");
    QTest::newRow("three decimals") << QStringLiteral("0.9865") << 3 << QStringLiteral("0.987");
    QTest::newRow("three decimals 1.0005") << QStringLiteral("1.0005") << 3 << QStringLiteral("1.001");
    QTest::newRow("no decimals") << QStringLiteral("2.5") << 0 << QStringLiteral("3");
    // This has more significant digits than a double holds, so rounding it up to .02 shows the
    // digits are not taken through a double.
    QTest::newRow("beyond double precision") << QStringLiteral("9000000000000.015") << 2
                                             << QStringLiteral("9000000000000.02");
    QTest::newRow("not a number") << QStringLiteral("维护") << 2 << QStringLiteral("维护");
    QTest::newRow("not a number keeps blanks") << QStringLiteral(" n/a ") << 2 << QStringLiteral(" n/a ");
    QTest::newRow("two points") << QStringLiteral("1.2.3") << 2 << QStringLiteral("1.2.3");
    QTest::newRow("sign alone") << QStringLiteral("-") << 2 << QStringLiteral("-");
    QTest::newRow("point alone") << QStringLiteral(".") << 2 << QStringLiteral(".");
    QTest::newRow("infinity") << QStringLiteral("inf") << 2 << QStringLiteral("inf");
    QTest::newRow("too large") << QStringLiteral("99999999999999999999") << 2 << QStringLiteral("99999999999999999999");
    // 9223372036854775807 is the largest qint64, and here it is read with six decimals. This is
    // consistent with amounts held in millionths, so "9223372036854.9" just past it is kept as
    // text. The most negative qint64 in millionths is not accepted either.
    QTest::newRow("largest held") << QStringLiteral("9223372036854.775807") << 6
                                  << QStringLiteral("9223372036854.775807");
    QTest::newRow("too large by its decimals") << QStringLiteral("9223372036854.9") << 2
                                               << QStringLiteral("9223372036854.9");
    QTest::newRow("too large below zero") << QStringLiteral("-9223372036854.775808") << 2
                                          << QStringLiteral("-9223372036854.775808");
    QTest::newRow("empty") << QString() << 2 << QString();
}

void TestMoney::toText()
{
    QFETCH(QString, amount);
    QFETCH(int, decimals);
    QFETCH(QString, shown);

    QCOMPARE(Money::fromText(amount).toText(decimals), shown);
}

// The threshold is 300 yuan. 299.999999 counts as below, so the comparison uses all six decimals,
// not the two shown. A non-number or empty amount is false for both >= and <, so it falls on
// neither side.
void TestMoney::compare_data()
{
    QTest::addColumn<QString>("balance");
    QTest::addColumn<bool>("atLeast300");
    QTest::addColumn<bool>("below300");

    QTest::newRow("exactly") << QStringLiteral("300.00") << true << false;
    QTest::newRow("above") << QStringLiteral("300.01") << true << false;
    QTest::newRow("just below") << QStringLiteral("299.999999") << false << true;
    QTest::newRow("far below") << QStringLiteral("12.50") << false << true;
    QTest::newRow("negative") << QStringLiteral("-500") << false << true;
    QTest::newRow("not a number is neither") << QStringLiteral("维护") << false << false;
    QTest::newRow("empty is neither") << QString() << false << false;
}

void TestMoney::compare()
{
    QFETCH(QString, balance);
    QFETCH(bool, atLeast300);
    QFETCH(bool, below300);

    const Money amount = Money::fromText(balance);
    QCOMPARE(amount >= Money::fromYuan(300), atLeast300);
    QCOMPARE(amount < Money::fromYuan(300), below300);
}

// Multiplication is exact: 0.9865 × 3 is 2.9595, which shows as 2.960 at three decimals. Equality
// ignores trailing zeros. Two non-numbers are never equal, even with the same text. 9000000000000
// × 10 passes the qint64 range in millionths, so it gives a non-number instead of a wrapped value.
void TestMoney::arithmetic()
{
    QCOMPARE(Money::fromFen(1234).toText(2), QStringLiteral("12.34"));
    QCOMPARE(Money::fromText(u"0.9865") * 3, Money::fromText(u"2.9595"));
    QCOMPARE((Money::fromText(u"0.9865") * 3).toText(3), QStringLiteral("2.960"));
    QVERIFY(Money::fromText(u"1.10") == Money::fromText(u"1.1"));
    QVERIFY(!(Money::fromText(u"x") == Money::fromText(u"x")));
    QVERIFY(!(Money::fromText(u"9000000000000") * 10).isNumber());
}

QTEST_GUILESS_MAIN(TestMoney)
#include "test_money.moc"
