/*
 * Asks Qt whether the desktop offers a system tray.
 */
#include "platform/NotificationArea.h"

#include <QSystemTrayIcon>

bool SystemNotificationArea::available() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}
