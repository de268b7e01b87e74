#pragma once

// Whether the desktop has a notification area for the client's icon. Windows
// always has one; some Linux desktops do not, and there a window hidden in
// the notification area could never be brought back. Tests replace it.
class NotificationArea
{
public:
    virtual ~NotificationArea() = default;
    virtual bool available() const = 0;
};

class SystemNotificationArea final : public NotificationArea
{
public:
    bool available() const override;
};
