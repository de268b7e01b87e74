#include "net/GbkValidator.h"

#include "net/GbkCodec.h"

GbkValidator::GbkValidator(QObject *parent)
    : QValidator(parent)
{
}

QValidator::State GbkValidator::validate(QString &input, int &pos) const
{
    if (Gbk::canEncode(input))
        return Acceptable;
    QString kept;
    int keptPos = pos;
    for (qsizetype i = 0; i < input.size();) {
        // One character, a surrogate pair counting as one.
        const qsizetype length = input.at(i).isHighSurrogate() && i + 1 < input.size() ? 2 : 1;
        const QString character = input.mid(i, length);
        if (Gbk::canEncode(character))
            kept += character;
        else if (i < pos)
            keptPos -= int(qMin(length, pos - i));
        i += length;
    }
    input = kept;
    pos = keptPos;
    return Acceptable;
}
