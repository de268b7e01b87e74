/*
 * Starts messenger chats on Windows. AliWangWang is reached through its COM automation object,
 * called by name with the chat command. QQ is started as the program its registry key names, with
 * the chat address as its argument.
 */
#include "platform/Messengers.h"

#include "platform/ProtocolHandlers.h"
#include "platform/Shell.h"

#include <QUrl>

#include <qt_windows.h>
#include <objbase.h>
#include <oleauto.h>

Messengers::Outcome Messengers::chatOnAliWangWang(Shell &, const ProtocolHandlers &, const QString &account)
{
    // The messenger's automation object; without the messenger it cannot be created.
    CLSID classId;
    if (FAILED(CLSIDFromProgID(L"AliIMX.WangWangX", &classId)))
        return Outcome::NotInstalled;
    IDispatch *messenger = nullptr;
    // Failing to create the object is also taken to mean the messenger is absent.
    if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void **>(&messenger))))
        return Outcome::NotInstalled;

    OLECHAR method[] = L"ExecCmd";
    OLECHAR *names[] = {method};
    DISPID methodId = 0;
    // ExecCmd is looked up by name at run time; when it is not found nothing is invoked, yet the
    // outcome is still Started because the object exists.
    if (SUCCEEDED(messenger->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &methodId))) {
        const QString command = AliWangWangChatCommand + QString::fromLatin1(QUrl::toPercentEncoding(account));
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = VT_BSTR;
        // The command goes as one BSTR argument; VariantClear below frees it and whatever the call
        // returned.
        argument.bstrVal = SysAllocString(reinterpret_cast<const OLECHAR *>(command.utf16()));
        DISPPARAMS parameters = {&argument, nullptr, 1, 0};
        VARIANT result;
        VariantInit(&result);
        messenger->Invoke(methodId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, &result, nullptr,
                          nullptr);
        VariantClear(&result);
        VariantClear(&argument);
    }
    messenger->Release();
    return Outcome::Started;
}

Messengers::Outcome Messengers::chatOnQQ(Shell &shell, const ProtocolHandlers &handlers, const QString &qqNumber)
{
    // QQ names its program in the "Tencent" key; it takes the chat address as its argument.
    const QString program = handlers.handler(QStringLiteral("Tencent"));
    if (program.isEmpty())
        return Outcome::NotInstalled;
    shell.start(program, {QQChatAddress + QString::fromLatin1(QUrl::toPercentEncoding(qqNumber))});
    return Outcome::Started;
}
