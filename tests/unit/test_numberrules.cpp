// The rules of the recharge number fields: cleaning, pasted phone numbers, the landline dash, the
// lookup length, the big-number display, the typing filters, the batch box
// and the purchase price in fen.

#include "recharge/NumberRules.h"

#include <QTest>

using namespace NumberRules;

// Only NumberRules free functions are called, with no widgets, which is why the main macro at the
// end builds no application object.
class TestNumberRules : public QObject
{
    Q_OBJECT

private slots:
    void cleaning_data();
    void cleaning();
    void phoneNumber_data();
    void phoneNumber();
    void landlineDash_data();
    void landlineDash();
    void lookupLength_data();
    void lookupLength();
    void bigNumber_data();
    void bigNumber();
    void typingFilters_data();
    void typingFilters();
    void batchBox_data();
    void batchBox();
    void fen_data();
    void fen();
};

// Blanks, carriage returns and line feeds are removed anywhere in the text, while a dash is kept.
// Text of only whitespace becomes empty.
void TestNumberRules::cleaning_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("pasted groups with a line break") << "138 0013 8000\r\n" << "13800138000";
    QTest::newRow("landline kept") << "010-12345678" << "010-12345678";
    QTest::newRow("only blanks") << " \r\n " << "";
}

void TestNumberRules::cleaning()
{
    QFETCH(QString, text);
    QFETCH(QString, cleaned);
    QCOMPARE(NumberRules::cleaned(text), cleaned);
}

// Full-width digits and dashes become ASCII. Separators are removed only when the digits form an
// 11-digit mobile number like 139-1234-5678. A landline keeps its dash. A partial number, 12
// digits or any letter leaves the text exactly as typed.
void TestNumberRules::phoneNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");
    QTest::newRow("full-width digits") << QStringLiteral("１３９１２３４５６７８") << "13912345678";
    QTest::newRow("grouped with dashes") << "139-1234-5678" << "13912345678";
    QTest::newRow("grouped with blanks") << "139 1234 5678" << "13912345678";
    QTest::newRow("full-width, grouped") << QStringLiteral("１３９－１２３４－５６７８") << "13912345678";
    QTest::newRow("landline keeps its dash") << "010-62345678" << "010-62345678";
    QTest::newRow("full-width landline") << QStringLiteral("０１０－６２３４５６７８") << "010-62345678";
    QTest::newRow("partly typed mobile") << "139-1234" << "139-1234";
    QTest::newRow("twelve digits kept") << "139-1234-56789" << "139-1234-56789";
    QTest::newRow("letters kept") << "1a9-1234-5678" << "1a9-1234-5678";
}

void TestNumberRules::phoneNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, number);
    QCOMPARE(phoneNumberText(text), number);
}

// The dash goes after the area code. Codes starting 01 or 02 take three digits (010-), other codes
// starting 0 take four (0731-). Text that already has a dash, or starts with 1, is returned
// unchanged.
void TestNumberRules::landlineDash_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("dashed");
    QTest::newRow("three-digit code 01") << "01012345678" << "010-12345678";
    QTest::newRow("three-digit code 02") << "02112345678" << "021-12345678";
    QTest::newRow("four-digit code") << "0731123456" << "0731-123456";
    QTest::newRow("dash already there") << "0731-1234567" << "0731-1234567";
    QTest::newRow("mobile untouched") << "13800138000" << "13800138000";
}

void TestNumberRules::landlineDash()
{
    QFETCH(QString, typed);
    QFETCH(QString, dashed);
    QCOMPARE(withLandlineDash(typed), dashed);
}

// The dash counts toward the length. Only 10 to 13 characters inclusive are looked up, so
// 0731-12345678 at 13 qualifies and 14 does not.
void TestNumberRules::lookupLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("looked");
    QTest::newRow("9 characters") << "138001380" << false;
    QTest::newRow("10 characters") << "0731123456" << true;
    QTest::newRow("11-digit mobile") << "13800138000" << true;
    QTest::newRow("13 characters") << "0731-12345678" << true;
    QTest::newRow("14 characters") << "0731-123456789" << false;
    QTest::newRow("empty") << "" << false;
}

void TestNumberRules::lookupLength()
{
    QFETCH(QString, text);
    QFETCH(bool, looked);
    QCOMPARE(NumberRules::lookupLength(text), looked);
}

// In these rows only the 11-digit number starting with 1 is grouped 3-4-4, so 13800138000 becomes
// 138-0013-8000. Eleven digits starting with 0, or shorter input, are shown unchanged.
void TestNumberRules::bigNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("mobile grouped 3-4-4") << "13800138000" << "138-0013-8000";
    QTest::newRow("7 digits beginning 0") << "0731123" << "0731123";
    QTest::newRow("11 digits beginning 0") << "07311234567" << "07311234567";
    QTest::newRow("partial mobile") << "1380013" << "1380013";
}

void TestNumberRules::bigNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(bigNumberText(text), shown);
}

// Columns are field filters: mobile, batch box, the digit-only field, and a game account in its
// strict and permissive modes. Backspace is QChar 8. The batch box also accepts Enter so numbers
// can go on separate lines. The strict game filter takes letters, @ and _ but not a dash. The
// permissive one (true) accepts every key in this table.
void TestNumberRules::typingFilters_data()
{
    QTest::addColumn<QChar>("key");
    QTest::addColumn<bool>("mobile");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<bool>("qq");
    QTest::addColumn<bool>("game");
    QTest::addColumn<bool>("anyGame");
    QTest::newRow("digit") << QChar(u'7') << true << true << true << true << true;
    QTest::newRow("backspace") << QChar(8) << true << true << true << true << true;
    QTest::newRow("dash") << QChar(u'-') << true << true << false << false << true;
    QTest::newRow("enter") << QChar(u'\r') << false << true << false << false << true;
    QTest::newRow("letter") << QChar(u'a') << false << false << false << true << true;
    QTest::newRow("at sign") << QChar(u'@') << false << false << false << true << true;
    QTest::newRow("underscore and dot") << QChar(u'_') << false << false << false << true << true;
    QTest::newRow("hash") << QChar(u'#') << false << false << false << false << true;
    QTest::newRow("blank") << QChar(u' ') << false << false << false << false << true;
}

void TestNumberRules::typingFilters()
{
    QFETCH(QChar, key);
    QFETCH(bool, mobile);
    QFETCH(bool, batch);
    QFETCH(bool, qq);
    QFETCH(bool, game);
    QFETCH(bool, anyGame);
    QCOMPARE(mobileKey(key), mobile);
    QCOMPARE(batchKey(key), batch);
    QCOMPARE(digitKey(key), qq);
    QCOMPARE(gameAccountKey(key, false), game);
    QCOMPARE(gameAccountKey(key, true), anyGame);
}

// Empty lines are removed, including leading ones. A final line break is kept if present, and none
// is added. The count is the number of non-empty lines, so an unfinished last line still counts:
// "1\n2\n3" gives 3.
void TestNumberRules::batchBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tidied");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << "" << "" << 0;
    QTest::newRow("two numbers, empty line between")
        << "13800138000\n\n13900139000\n" << "13800138000\n13900139000\n" << 2;
    QTest::newRow("leading line breaks") << "\n\n13800138000" << "13800138000" << 1;
    QTest::newRow("run of empty lines") << "1\n\n\n\n2" << "1\n2" << 2;
    QTest::newRow("last line unfinished") << "1\n2\n3" << "1\n2\n3" << 3;
}

// The count is taken from the tidied text, so it depends on tidiedBatch's output.
void TestNumberRules::batchBox()
{
    QFETCH(QString, text);
    QFETCH(QString, tidied);
    QFETCH(int, count);
    QCOMPARE(tidiedBatch(text), tidied);
    QCOMPARE(batchCount(tidied), count);
}

void TestNumberRules::fen_data()
{
    QTest::addColumn<QString>("yuan");
    QTest::addColumn<qint64>("fen");
    QTest::newRow("two decimals") << "9.85" << qint64(985);
    QTest::newRow("whole") << "50" << qint64(5000);
    QTest::newRow("one decimal") << "0.5" << qint64(50);
    QTest::newRow("half to even, down") << "0.285" << qint64(28);
    QTest::newRow("half to even, up") << "0.295" << qint64(30);
    QTest::newRow("beyond a half") << "0.2851" << qint64(29);
    QTest::newRow("below a half") << "0.2849" << qint64(28);
    QTest::newRow("not a number") << "abc" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void TestNumberRules::fen()
{
    QFETCH(QString, yuan);
    QFETCH(qint64, fen);
    // value_or(-1) turns the empty optional into -1, so failure rows can sit in a qint64 column.
    QCOMPARE(fenOf(yuan).value_or(-1), fen);
}

QTEST_APPLESS_MAIN(TestNumberRules)
#include "test_numberrules.moc"
