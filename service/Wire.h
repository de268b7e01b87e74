#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QString>

#include <optional>

// What travels on the wire: form and query parameters, money, dates.
namespace Wire {

// Parameters of a query string or a form body. Keys are matched without
// regard to case and surrounding blanks, because clients send the identity as
// "UserId = 1 & Token = t" as well as "userid=1&token=t". Values are
// percent-decoded GBK; the first occurrence of a key wins.
class Params
{
public:
    // Nothing when the text holds more than `most` parameters (repeated keys
    // count each time): reading stops there, so a huge form costs little.
    static std::optional<Params> parse(const QByteArray &encoded, qsizetype most);
    void merge(const Params &other); // keeps existing keys
    qsizetype count() const { return m_count; } // parameters read, repeated keys included

    bool has(const QString &key) const { return m_values.contains(key.toLower()); }
    QString value(const QString &key) const { return m_values.value(key.toLower()); }
    // Integer value; std::nullopt when missing or not a whole number.
    std::optional<qint64> integer(const QString &key) const;
    // Integer value held within [least, most]; fallback when missing or not a number.
    qint64 integerWithin(const QString &key, qint64 fallback, qint64 least, qint64 most) const;

private:
    QHash<QString, QString> m_values;
    qsizetype m_count = 0;
};

// "%D6%D0" → bytes; "+" is a blank. Broken escapes are kept as written.
QByteArray percentDecode(const QByteArray &encoded);
// The client's own URL encoding of GBK text: blanks become "+", letters,
// digits and "*-.@_" stay, every other byte becomes "%XX".
QByteArray urlEncode(const QString &text);

// Money is held in fen. Text has a point and two decimals ("500.00").
QString money(qint64 fen);
// "51", "51.5", "51.00" → fen; std::nullopt for anything else or a negative value.
std::optional<qint64> parseMoney(const QString &text);

QString dateTime(const QDateTime &when); // "yyyy-mm-dd hh:nn:ss"
QString date(const QDate &day);          // "yyyy-mm-dd"
// Accepts "yyyy-mm-dd hh:nn:ss" and "yyyy-mm-dd".
std::optional<QDateTime> parseDateTime(const QString &text);

// A pattern that matches a whole value only: "$" alone also matches before a
// final line break, which would let "13912345678\n" pass for a number.
QRegularExpression wholeValue(const char *pattern);

// Values stand between tags, so a value must not open or close one.
QString tagSafe(const QString &value);

qint64 nowMs();

// The protocol's password form: characters 9 to 24 of the lower-case hex MD5
// of the GBK bytes ("123456" → "49ba59abbe56e057").
QString shortMd5(const QString &text);

} // namespace Wire
