#pragma once

#include <QByteArray>
#include <QString>

// The system's own GBK (code page 936) converter, under the client's GBK
// codec (net/GbkCodec), which decodes the common sequences itself: ICU's
// through Qt on Linux, the Windows code-page functions on Windows (Qt for
// Windows converts named encodings only with ICU, which it does not ship).
namespace SystemGbk {

// Bytes that are not valid GBK, and a lead byte cut off at the end, become
// replacement characters.
QString decode(const QByteArray &bytes);

// Characters that GBK cannot represent become '?', as the Windows ANSI functions do.
QByteArray encode(const QString &text);

} // namespace SystemGbk
