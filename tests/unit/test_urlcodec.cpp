/*
 * Checks UrlEncode and UrlDecode from the HTTP helpers. It covers which characters pass through
 * unchanged and which become a plus or a percent escape, how the decoder handles short or
 * malformed escapes, and how long the decoded text may grow. It also confirms that decoding undoes
 * encoding. In these rows each Chinese character is encoded as two escaped bytes with upper-case
 * hex.
 */
#include "net/Http.h"

#include <QTest>

class TestUrlCodec : public QObject
{
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void decodeKeepsAtMostTheBufferSize();
    void roundTrip_data();
    void roundTrip();
};

void TestUrlCodec::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blank") << "a b" << "a+b";
    // Only letters, digits and these five marks pass through unchanged; even the tilde and the
    // slash are escaped.
    QTest::newRow("passes unchanged") << "azAZ09*-.@_" << "azAZ09*-.@_";
    QTest::newRow("tilde") << "~" << "%7E";
    QTest::newRow("slash") << "/" << "%2F";
    QTest::newRow("reserved") << "a&b=c+d%" << "a%26b%3Dc%2Bd%25";
    QTest::newRow("chinese") << QStringLiteral("中") << "%D6%D0";
    QTest::newRow("mixed") << QStringLiteral("魔兽 世界$abc") << "%C4%A7%CA%DE+%CA%C0%BD%E7%24abc";
    QTest::newRow("control") << "\r\n" << "%0D%0A";
}

void TestUrlCodec::encode()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(UrlEncode(text), encoded);
}

void TestUrlCodec::decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("plus") << "a+b" << "a b";
    QTest::newRow("no percent") << QStringLiteral("充值 ok") << QStringLiteral("充值 ok");
    QTest::newRow("chinese") << "%D6%D0" << QStringLiteral("中");
    QTest::newRow("lower-case hex") << "%d6%d0" << QStringLiteral("中");
    // A lone percent sign at the end is dropped.
    QTest::newRow("trailing percent") << "100%" << "100";
    QTest::newRow("double percent") << "%%41" << "A";
    // Only the two characters after a percent sign are read as hex, and the rest of the piece is
    // kept literally.
    QTest::newRow("group with tail") << "%41BC" << "ABC";
    QTest::newRow("one character piece") << "x%A" << "xA";
    // Two characters are always consumed after a percent sign: a bad second digit leaves the first
    // digit's value, 0x04, and a bad first digit yields a zero character.
    QTest::newRow("second not hex") << "%4Gz" << QStringLiteral("\x04z");
    QTest::newRow("first not hex") << "%G4z" << QString(QChar(0)) + u'z';
    // A plus that follows an escape still becomes a blank.
    QTest::newRow("plus inside group tail") << "%41+b" << "A b";
    QTest::newRow("chinese outside groups") << QStringLiteral("中%D6%D0") << QStringLiteral("中中");
    QTest::newRow("tagged reply") << "<msg>%B3%C9%B9%A6</msg><account>13800138000</account>"
                                  << QStringLiteral("<msg>成功</msg><account>13800138000</account>");
}

void TestUrlCodec::decode()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QCOMPARE(UrlDecode(text), decoded);
}

void TestUrlCodec::decodeKeepsAtMostTheBufferSize()
{
    // 1000005 escapes would give as many characters, but the output is capped at 999999, and the
    // last kept character shows that the front part is the one kept.
    const QString decoded = UrlDecode(QStringLiteral("%41").repeated(1000005));
    QCOMPARE(decoded.size(), 999999);
    QCOMPARE(decoded.back(), QChar(u'A'));
}

void TestUrlCodec::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << "a+b c&d=e%f/g?h~i";
    QTest::newRow("chinese") << QStringLiteral("广东移动 50元 (备注)");
    QTest::newRow("e-mail and account") << QStringLiteral("abc@qq.com$玩家_01");
}

void TestUrlCodec::roundTrip()
{
    QFETCH(QString, text);
    // Each row mixes reserved marks or Chinese text, so the round trip covers both escape paths.
    QCOMPARE(UrlDecode(UrlEncode(text)), text);
}

QTEST_MAIN(TestUrlCodec)
#include "test_urlcodec.moc"
