#include "net/GbkValidator.h"

#include "net/GbkCodec.h"

#include <algorithm>

namespace {
// The boxes hold one line: control characters (line breaks, tabs, NUL) are
// kept out too, so pasted lines cannot add an entry to config.ini or a field
// to a request.
bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

bool isKept(const QString &character)
{
    return !isControl(character.at(0)) && Gbk::canEncode(character);
}

bool allKept(const QString &text)
{
    return std::none_of(text.begin(), text.end(), isControl) && Gbk::canEncode(text);
}
} // namespace

GbkValidator::GbkValidator(QObject *parent)
    : QValidator(parent)
{
}

QValidator::State GbkValidator::validate(QString &input, int &pos) const
{
    if (allKept(input))
        return Acceptable;
    QString kept;
    int keptPos = pos;
    for (qsizetype i = 0; i < input.size();) {
        // One character, a surrogate pair counting as one.
        const qsizetype length = input.at(i).isHighSurrogate() && i + 1 < input.size() ? 2 : 1;
        const QString character = input.mid(i, length);
        if (isKept(character))
            kept += character;
        else if (i < pos)
            keptPos -= int(qMin(length, pos - i));
        i += length;
    }
    input = kept;
    pos = keptPos;
    return Acceptable;
}
