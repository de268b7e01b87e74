/*
 * Parses the service's decimal yuan text into whole micro-yuan, checking for overflow at each
 * digit, and formats it back by rounding on integers. A Money that fails to parse keeps only its
 * text, which toText returns. Multiplication passes it through unchanged, and comparison reports
 * it as unordered. fromYuan and fromFen both go through operator*, so their overflow also yields a
 * non-number.
 */
#include "core/Money.h"

#include <limits>

namespace {
constexpr int kMicroDigits = 6;
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

qint64 powerOfTen(int exponent)
{
    qint64 power = 1;
    while (exponent-- > 0)
        power *= 10;
    return power;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
} // namespace

Money Money::fromText(QStringView serviceText)
{
    Money money;
    money.m_text = serviceText.toString();

    const QStringView text = serviceText.trimmed();
    qsizetype at = 0;
    const bool negative = at < text.size() && text[at] == u'-';
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        ++at;

    qint64 yuan = 0;
    qint64 fraction = 0; // micro-yuan
    int digits = 0;
    int decimals = -1; // digits read after the point; -1 before it
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        // Only the first point is taken; a second one fails the digit test below, so the text is
        // no number.
        if (c == u'.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (!isDigit(c))
            return money;
        const int digit = c.unicode() - u'0';
        ++digits;
        if (decimals < 0) {
            // Keeps yuan * 10 + digit at most kMax / kMicroPerYuan, so the scaling to micro-yuan
            // cannot overflow.
            if (yuan > (kMax / kMicroPerYuan - digit) / 10)
                return money;
            yuan = yuan * 10 + digit;
        } else if (++decimals <= kMicroDigits) {
            fraction += digit * powerOfTen(kMicroDigits - decimals);
        }
    }
    // Text with no digit, such as "", "-" or ".", is no number. For "12.5": yuan 12, fraction
    // 500000, micro 12500000.
    if (digits == 0 || yuan > (kMax - fraction) / kMicroPerYuan)
        return money;

    const qint64 micro = yuan * kMicroPerYuan + fraction;
    money.m_isNumber = true;
    money.m_micro = negative ? -micro : micro;
    return money;
}

Money Money::fromYuan(qint64 yuan)
{
    return fromFen(yuan) * 100;
}

Money Money::fromFen(qint64 fen)
{
    Money money;
    money.m_isNumber = true;
    money.m_micro = fen;
    // operator* checks for overflow. fromFen(123) holds 1230000 micro-yuan, which is 1.23 yuan.
    return money * (kMicroPerYuan / 100);
}

QString Money::toText(int decimals) const
{
    if (!m_isNumber)
        return m_text;
    decimals = qBound(0, decimals, kMicroDigits);
    const quint64 step = powerOfTen(kMicroDigits - decimals);
    const quint64 magnitude = m_micro < 0 ? 0 - quint64(m_micro) : quint64(m_micro);
    quint64 rounded = magnitude / step;
    // For 1.005 at two decimals: magnitude 1005000, step 10000, quotient 100. The remainder 5000,
    // doubled, reaches the step, so the result is 101, shown as "1.01".
    if ((magnitude % step) * 2 >= step)
        ++rounded;

    const quint64 scale = powerOfTen(decimals);
    QString text = QString::number(rounded / scale);
    if (decimals > 0)
        text += u'.' + QString::number(rounded % scale).rightJustified(decimals, u'0');
    // A negative amount that rounds to zero loses its sign: -0.001 at two decimals shows "0.00".
    return m_micro < 0 && rounded != 0 ? u'-' + text : text;
}

Money Money::operator*(qint64 count) const
{
    if (!m_isNumber)
        return *this;
    Money product;
    const quint64 magnitude = m_micro < 0 ? 0 - quint64(m_micro) : quint64(m_micro);
    const quint64 times = count < 0 ? 0 - quint64(count) : quint64(count);
    // A default Money is not a number and has an empty text.
    if (times != 0 && magnitude > quint64(kMax) / times)
        return product; // too large to hold: not a number
    product.m_isNumber = true;
    product.m_micro = m_micro * count;
    return product;
}

std::partial_ordering Money::operator<=>(const Money &other) const
{
    // So two non-numbers never compare equal, even when their text is the same.
    if (!m_isNumber || !other.m_isNumber)
        return std::partial_ordering::unordered;
    return m_micro <=> other.m_micro;
}
