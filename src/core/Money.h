#pragma once

#include <QString>
#include <QStringView>

#include <compare>

// An amount of money as the service writes it: decimal yuan text. Held as
// whole micro-yuan so that rounding to two or three decimals follows the
// written digits (1.005 gives 1.01), never the nearest binary fraction.
// Text that is not a plain decimal number stays as it was: it is shown
// unchanged and compares neither below, equal to nor above any amount.
class Money
{
public:
    Money() = default;

    // Optional blanks around, an optional sign, digits with at most one
    // point and at least one digit ("12", "12.5", ".5", "-3.456"). Digits
    // beyond the micro-yuan are dropped; an amount too large to hold counts
    // as not a number.
    static Money fromText(QStringView serviceText);
    static Money fromYuan(qint64 yuan);
    static Money fromFen(qint64 fen);

    bool isNumber() const { return m_isNumber; }

    // The amount with exactly `decimals` decimals (0 to 6) and at least one
    // integer digit, rounded half away from zero; not a number: its text.
    QString toText(int decimals) const;

    // count times the amount, for a unit price times a whole number of units.
    Money operator*(qint64 count) const;

    std::partial_ordering operator<=>(const Money &other) const;
    bool operator==(const Money &other) const { return (*this <=> other) == 0; }

private:
    static constexpr qint64 kMicroPerYuan = 1000000;

    bool m_isNumber = false;
    qint64 m_micro = 0;
    QString m_text;
};
