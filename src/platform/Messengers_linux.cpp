/*
 * Starts messenger chats on Linux by opening the chat address through the desktop, once a handler
 * for its scheme is registered. The account or number is percent-encoded and appended to the fixed
 * address.
 */
#include "platform/Messengers.h"

#include "platform/ProtocolHandlers.h"
#include "platform/Shell.h"

#include <QUrl>

namespace {
// The address goes to the desktop's handler of its scheme, when one is registered.
Messengers::Outcome openWithHandler(Shell &shell, const ProtocolHandlers &handlers, const QString &scheme,
                                    const QString &address)
{
    if (handlers.handler(scheme).isEmpty())
        return Messengers::Outcome::NotInstalled;
    // An unregistered scheme and a failed open are both reported as NotInstalled.
    return shell.open(address) ? Messengers::Outcome::Started : Messengers::Outcome::NotInstalled;
}
} // namespace

Messengers::Outcome Messengers::chatOnAliWangWang(Shell &shell, const ProtocolHandlers &handlers,
                                                   const QString &account)
{
    return openWithHandler(shell, handlers, QStringLiteral("aliim"),
                           AliWangWangChatCommand + QString::fromLatin1(QUrl::toPercentEncoding(account)));
}

Messengers::Outcome Messengers::chatOnQQ(Shell &shell, const ProtocolHandlers &handlers, const QString &qqNumber)
{
    return openWithHandler(shell, handlers, QStringLiteral("tencent"),
                           QQChatAddress + QString::fromLatin1(QUrl::toPercentEncoding(qqNumber)));
}
