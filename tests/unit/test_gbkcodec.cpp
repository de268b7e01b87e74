/*
 * Checks Gbk::decode, Gbk::encode and Gbk::canEncode against fixed rows, and compares both
 * Gbk::decode and UrlDecode from Http with the system's GBK converter for every byte pair whose
 * first byte is 0x80 to 0xFF. The decode rows show that NUL is kept and that a lead byte with no
 * valid byte after it becomes U+FFFD. The encode rows show that a character outside GBK becomes
 * "?".
 */
#include "net/GbkCodec.h"
#include "net/Http.h"

#include <QStringDecoder>
#include <QTest>

class TestGbkCodec : public QObject
{
    Q_OBJECT

private slots:
    void everyPairReadsAsTheConverter();
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");

        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("ascii") << QByteArray("status") << QStringLiteral("status");
        QTest::newRow("chinese") << QByteArray("\xD6\xD0\xCE\xC4") << QStringLiteral("中文");
        QTest::newRow("NUL kept") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3);
        // A lead byte at the very end of the input reads as one U+FFFD.
        QTest::newRow("cut-off lead byte") << QByteArray("ab\xD6") << QStringLiteral("ab\uFFFD");
        // A NUL after a lead byte is not taken as its second byte: the lead becomes U+FFFD and the
        // NUL survives.
        QTest::newRow("lead byte before NUL") << QByteArray("\xD6\0", 2) << QString::fromUtf16(u"\uFFFD\0", 2);
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(Gbk::decode(bytes), text);
    }

    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("ascii") << QStringLiteral("a=1&b=~%20\x7f") << QByteArray("a=1&b=~%20\x7f");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("chinese") << QStringLiteral("中文a") << QByteArray("\xD6\xD0\xCE\xC4" "a");
        // The emoji is two UTF-16 units but becomes a single "?".
        QTest::newRow("outside GBK") << QStringLiteral("a😀") << QByteArray("a?");
    }

    void encode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Gbk::encode(text), bytes);
    }

    // What a text box may hold: every character encode() keeps.
    void canEncode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("holds");
        QTest::newRow("empty") << "" << true;
        // A "?" already in the text is fine, since canEncode rejects only characters encode would
        // lose; the last row shows that a typed "?" does not hide a lost one.
        QTest::newRow("ASCII with question marks") << "a?b??" << true;
        QTest::newRow("Chinese and GBK symbols") << "中国移动·充值点：￥" << true;
        QTest::newRow("emoji") << "店😀" << false;
        QTest::newRow("Korean") << "김" << false;
        QTest::newRow("beyond the basic plane") << "𠮷" << false;
        QTest::newRow("bullet") << "•" << false;
        QTest::newRow("question mark next to a lost character") << "?김" << false;
    }
    void canEncode()
    {
        QFETCH(QString, text);
        QTEST(Gbk::canEncode(text), "holds");
    }
};

// The two-byte characters are read from a table, and percent-encoded replies
// decoded straight into text with it: every pair of bytes, between ASCII
// letters, must read as the system's converter reads it, through both.
void TestGbkCodec::everyPairReadsAsTheConverter()
{
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0x00; trail <= 0xFF; ++trail) {
            // The pair is framed by ASCII letters, so a reading that swallows or splits a
            // neighbour shows up as a difference.
            const QByteArray bytes = QByteArray("a") + char(lead) + char(trail) + 'b';
            QStringDecoder converter("GBK");
            // The NUL appended before decoding gives one last character, which chop removes, so
            // expected holds the converter's reading of the four bytes alone.
            QString expected = converter.decode(bytes + '\0');
            expected.chop(1);
            // The percent form of the same bytes; for lead 0xD6 and trail 0xD0 it is "a%D6%D0b",
            // so UrlDecode must read escapes as GBK bytes.
            const QString encoded = QString::asprintf("a%%%02X%%%02Xb", lead, trail);
            if (Gbk::decode(bytes) != expected || UrlDecode(encoded) != expected)
                QFAIL(qPrintable(QStringLiteral("%1 reads otherwise").arg(QString::fromLatin1(bytes.toHex(' ')))));
        }
    }
}

QTEST_GUILESS_MAIN(TestGbkCodec)
#include "test_gbkcodec.moc"
