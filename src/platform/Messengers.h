#pragma once

#include <QString>

class ProtocolHandlers;
class Shell;

// Chats in the instant messengers of outside parties, started through the
// entry points they publish.
namespace Messengers {

enum class Outcome { Started, NotInstalled };

inline const QString QQChatAddress = QStringLiteral("tencent://message/?Menu=yes&uin=");
inline const QString AliWangWangChatCommand = QStringLiteral("aliim:sendmsg?uid=cntaobao&touid=cntaobao");

// A chat window of AliWangWang with a Taobao account.
Outcome chatOnAliWangWang(Shell &shell, const ProtocolHandlers &handlers, const QString &account);
// A temporary QQ chat with a QQ number.
Outcome chatOnQQ(Shell &shell, const ProtocolHandlers &handlers, const QString &qqNumber);

} // namespace Messengers
