/*
 * Widget-free string rules for the recharge fields: cleaning, phone-number normalising, key
 * acceptance, batch-box tidying and yuan-to-fen parsing. The functions build on one another:
 * phoneNumberText uses cleaned and readsAsNumber, mobileKey builds on digitKey, and batchKey on
 * mobileKey. No state is kept; each result depends only on the arguments.
 */
#include "recharge/NumberRules.h"

#include <QStringList>

namespace NumberRules {

QString cleaned(const QString &text)
{
    QString out = text;
    // Only CR, LF and the ASCII space are removed; tabs and other whitespace stay.
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    out.remove(QLatin1Char(' '));
    return out;
}

namespace {
// The full-width digits form one contiguous block, so subtracting this code gives the digit value.
constexpr char16_t kFullWidthZero = u'\uFF10';
constexpr char16_t kFullWidthNine = u'\uFF19';
constexpr char16_t kFullWidthDash = u'\uFF0D';

bool isFullWidthDigit(QChar c)
{
    return c.unicode() >= kFullWidthZero && c.unicode() <= kFullWidthNine;
}
} // namespace

QString phoneNumberText(const QString &text)
{
    QString out = cleaned(text);
    for (QChar &c : out) {
        if (isFullWidthDigit(c))
            c = QChar(u'0' + (c.unicode() - kFullWidthZero));
        else if (c == QChar(kFullWidthDash))
            c = QLatin1Char('-');
    }
    QString digits = out;
    digits.remove(QLatin1Char('-'));
    // "139-1234-5678" gives 11 digits starting with 1, so "13912345678" is returned.
    // "010-12345678" also gives 11 digits but starts with 0, so the dashed form is kept.
    const bool mobile = digits.size() == 11 && digits.startsWith(QLatin1Char('1')) && readsAsNumber(digits);
    return mobile ? digits : out;
}

bool readsAsNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // Only ASCII '0' to '9' pass; full-width digits fail here.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool lookupLength(const QString &text)
{
    return text.size() >= 10 && text.size() <= 13;
}

QString withLandlineDash(const QString &text)
{
    // Text that does not start with 0, or that already has a dash, is returned unchanged.
    if (!text.startsWith(QLatin1Char('0')) || text.contains(QLatin1Char('-')))
        return text;
    const bool threeDigitCode = text.startsWith(QLatin1String("01")) || text.startsWith(QLatin1String("02"));
    QString out = text;
    // "01012345678" becomes "010-12345678", and "07551234567" becomes "0755-1234567".
    out.insert(threeDigitCode ? 3 : 4, QLatin1Char('-'));
    return out;
}

QString bigNumberText(const QString &text)
{
    // "13912345678" becomes "139-1234-5678".
    if (text.size() == 11 && text.startsWith(QLatin1Char('1')))
        return text.left(3) + QLatin1Char('-') + text.mid(3, 4) + QLatin1Char('-') + text.mid(7, 4);
    return text;
}

bool digitKey(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QChar(8);
}

bool mobileKey(QChar c)
{
    return digitKey(c) || c == QLatin1Char('-') || isFullWidthDigit(c) || c == QChar(kFullWidthDash);
}

bool batchKey(QChar c)
{
    return mobileKey(c) || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool gameAccountKey(QChar c, bool anyKey)
{
    if (anyKey)
        return true;
    const char16_t u = c.unicode();
    return u == 8 || u == 46 || (u >= 48 && u <= 57) || (u >= 64 && u <= 90) || u == 95 || (u >= 97 && u <= 122);
}

QString tidiedBatch(const QString &text)
{
    QString out = text;
    while (out.startsWith(QLatin1Char('\n')))
        out.remove(0, 1);
    // This is a loop because one replace pass turns "\n\n\n" into "\n\n".
    while (out.contains(QLatin1String("\n\n")))
        out.replace(QLatin1String("\n\n"), QLatin1String("\n"));
    return out;
}

int batchCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A trailing line feed leaves an empty last part: "a\nb\n" splits into 3 parts and counts 2.
    return int(lines.size()) - (lines.last().isEmpty() ? 1 : 0);
}

std::optional<qint64> fenOf(const QString &yuan)
{
    QString text = yuan.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // Rejects "." alone, non-digit parts and whole parts over 15 digits, which keeps whole*100
    // well inside qint64.
    if ((whole.isEmpty() && fraction.isEmpty()) || (!whole.isEmpty() && !readsAsNumber(whole))
        || (!fraction.isEmpty() && !readsAsNumber(fraction)) || whole.size() > 15)
        return std::nullopt;

    qint64 fen = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
    // Only two fraction digits are taken, padded on the right: "12.5" gives 1200 + 50 = 1250.
    fen += fraction.left(2).leftJustified(2, QLatin1Char('0')).toLongLong();
    // What lies beyond the fen decides the rounding: above a half rounds up,
    // exactly a half rounds to the even fen.
    const QString rest = fraction.mid(2);
    if (!rest.isEmpty()) {
        const QChar first = rest.at(0);
        bool beyondFirst = false;
        for (const QChar c : rest.mid(1))
            beyondFirst = beyondFirst || c != QLatin1Char('0');
        // "0.125" stays 12 (even), "0.135" rounds 13 up to 14, and "0.1251" rounds to 13.
        if (first > QLatin1Char('5') || (first == QLatin1Char('5') && (beyondFirst || fen % 2 == 1)))
            ++fen;
    }
    // The sign is applied after rounding, so "-0.135" gives -14.
    return negative ? -fen : fen;
}

} // namespace NumberRules
