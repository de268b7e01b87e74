#pragma once

#include <QByteArray>
#include <QString>

// The recharge service, config.ini and pb.db all speak GBK (code page 936).
// Every conversion between those bytes and QString goes through here.
namespace Gbk {

// Bytes that are not valid GBK decode to replacement characters; never fails.
QString decode(const QByteArray &bytes);

// Characters that GBK cannot represent become '?', as the Windows ANSI functions do.
QByteArray encode(const QString &text);

// True when GBK holds every character of text, so that encode() keeps it all.
bool canEncode(const QString &text);

} // namespace Gbk
