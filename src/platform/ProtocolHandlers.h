#pragma once

#include <QString>

// Which program the desktop has registered for an address scheme such as
// "tencent" (the QQ messenger's). Tests replace it.
class ProtocolHandlers
{
public:
    virtual ~ProtocolHandlers() = default;
    // On Windows the program named by the scheme's registry key, elsewhere the
    // desktop entry of the scheme's handler; "" when none is registered.
    virtual QString handler(const QString &scheme) const = 0;
};

// The handlers registered on this machine.
class SystemProtocolHandlers final : public ProtocolHandlers
{
public:
    QString handler(const QString &scheme) const override;
};
