#include "platform/SystemGbk.h"

#include <qt_windows.h>

namespace {
constexpr UINT kGbk = 936;

bool isLeadByte(char byte)
{
    return quint8(byte) >= 0x81 && quint8(byte) <= 0xFE;
}
} // namespace

QString SystemGbk::decode(const QByteArray &bytes)
{
    // A lead byte cut off at the end stands for a character that was lost.
    qsizetype whole = 0;
    while (whole < bytes.size() && !(isLeadByte(bytes[whole]) && whole + 1 == bytes.size()))
        whole += isLeadByte(bytes[whole]) ? 2 : 1;
    const bool cut = whole < bytes.size();

    QString text;
    if (whole > 0) {
        const int length = MultiByteToWideChar(kGbk, 0, bytes.constData(), int(whole), nullptr, 0);
        text.resize(length);
        MultiByteToWideChar(kGbk, 0, bytes.constData(), int(whole), reinterpret_cast<wchar_t *>(text.data()), length);
    }
    if (cut)
        text += QChar(QChar::ReplacementCharacter);
    return text;
}

QByteArray SystemGbk::encode(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int size = WideCharToMultiByte(kGbk, 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(kGbk, 0, wide, int(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}
