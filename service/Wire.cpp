/*
 * Turns query and form text into parameter maps and converts between GBK text and the client's
 * percent encoding. It also formats and parses fen amounts, dates and short MD5 digests.
 * Params::parse splits the text on '&', trims and percent-decodes each key and value, decodes GBK,
 * lowers the key and keeps the first value seen for it. merge then folds a second set in without
 * overriding. The free functions share no state. parseMoney builds its pattern through wholeValue,
 * so a trailing line break cannot pass.
 */
#include "Wire.h"

#include "net/GbkCodec.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>

namespace Wire {

std::optional<Params> Params::parse(const QByteArray &encoded, qsizetype most)
{
    Params params;
    // The bound is "<=" so that text ending in '&' still yields a final empty pair, which is then
    // skipped. Empty text yields one empty pair and returns an empty Params, not nullopt.
    for (qsizetype start = 0; start <= encoded.size();) {
        qsizetype end = encoded.indexOf('&', start);
        if (end < 0)
            end = encoded.size();
        const QByteArrayView pair(encoded.constData() + start, end - start);
        // When no '&' is left, end is the size, so start becomes size + 1 and the loop ends.
        start = end + 1;
        const qsizetype equals = pair.indexOf('=');
        // A pair without '=' is all key: "flag" gives key "flag" with an empty value. Trimming
        // works on the raw bytes, so blanks written as "+" or "%20" survive it.
        const QByteArray rawKey = (equals < 0 ? pair : pair.first(equals)).trimmed().toByteArray();
        if (rawKey.isEmpty())
            continue;
        // Only non-empty keys are counted, and they are counted before the check. With most = 2,
        // the third key makes the whole parse fail, even if it repeats an earlier key.
        if (++params.m_count > most)
            return std::nullopt;
        const QByteArray rawValue = equals < 0 ? QByteArray() : pair.sliced(equals + 1).trimmed().toByteArray();
        // The key is lowered after decoding, so "UserId" and "userid" land on one entry and the
        // first value stays.
        const QString key = Gbk::decode(percentDecode(rawKey)).toLower();
        if (!params.m_values.contains(key))
            params.m_values.insert(key, Gbk::decode(percentDecode(rawValue)));
    }
    return params;
}

void Params::merge(const Params &other)
{
    // The counts add up in full, including keys that merge does not copy.
    m_count += other.m_count;
    for (auto it = other.m_values.cbegin(); it != other.m_values.cend(); ++it) {
        if (!m_values.contains(it.key()))
            m_values.insert(it.key(), it.value());
    }
}

std::optional<qint64> Params::integer(const QString &key) const
{
    bool ok = false;
    const qint64 number = value(key).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

qint64 Params::integerWithin(const QString &key, qint64 fallback, qint64 least, qint64 most) const
{
    // The fallback is clamped too, and std::clamp needs least <= most. Example: ("page", 1, 1, 50)
    // turns "500" into 50 and a missing value into 1.
    return std::clamp(integer(key).value_or(fallback), least, most);
}

static int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArray percentDecode(const QByteArray &encoded)
{
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded.at(i);
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%' && i + 2 < encoded.size() && hexDigit(encoded.at(i + 1)) >= 0
                   && hexDigit(encoded.at(i + 2)) >= 0) {
            // Example: "%D6" gives 13 * 16 + 6 = 214.
            bytes += char(hexDigit(encoded.at(i + 1)) * 16 + hexDigit(encoded.at(i + 2)));
            i += 2;
        } else {
            bytes += c;
        }
    }
    return bytes;
}

QByteArray urlEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    // Works on the GBK bytes. Bytes above 127 are negative as char and fail every range test, so
    // they are escaped; the unsigned copy gives the right hex. Example: "a b&" gives "a+b%26".
    for (const char c : Gbk::encode(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ' ') {
            out += '+';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                   || c == '*' || c == '-' || c == '.' || c == '@' || c == '_') {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out;
}

QString money(qint64 fen)
{
    // The sign is kept apart so -5 fen prints "-0.05" and not "0.-5". Example: 12345 gives
    // "123.45".
    const QString sign = fen < 0 ? QStringLiteral("-") : QString();
    fen = qAbs(fen);
    return sign + QStringLiteral("%1.%2").arg(fen / 100).arg(fen % 100, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> parseMoney(const QString &text)
{
    // The pattern is compiled once. It has no sign, so negatives fail, and it allows at most nine
    // integer digits and two decimals. "51." matches with empty decimals.
    static const QRegularExpression shape = Wire::wholeValue("(\\d{1,9})(?:\\.(\\d{0,2}))?");
    const QRegularExpressionMatch match = shape.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // Padding on the right makes the decimals hundredths: "51.5" gives 5100 + 50 = 5150, and "51"
    // gives 5100.
    const QString decimals = match.captured(2).leftJustified(2, QLatin1Char('0'));
    return match.captured(1).toLongLong() * 100 + decimals.toLongLong();
}

QString dateTime(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString date(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDateTime> parseDateTime(const QString &text)
{
    QDateTime when = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!when.isValid())
        when = QDateTime(QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!when.isValid())
        return std::nullopt;
    return when;
}

QString tagSafe(const QString &value)
{
    QString safe = value;
    // The angle brackets become the fullwidth characters U+FF1C and U+FF1E, so the value keeps its
    // look but cannot form a tag.
    safe.replace(QLatin1Char('<'), QChar(0xFF1C)).replace(QLatin1Char('>'), QChar(0xFF1E));
    return safe;
}

QString shortMd5(const QString &text)
{
    const QByteArray digest = QCryptographicHash::hash(Gbk::encode(text), QCryptographicHash::Md5).toHex();
    // The hex digest is 32 characters long. mid(8, 16) takes the 9th to the 24th.
    return QString::fromLatin1(digest.mid(8, 16));
}

QRegularExpression wholeValue(const char *pattern)
{
    // anchoredPattern makes the match cover the whole subject, which a bare "$" does not.
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(pattern)));
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace Wire
