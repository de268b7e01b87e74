#include "platform/SystemLocale.h"

#include <qt_windows.h>

int HostLocale::defaultLocaleId() const
{
    return static_cast<int>(GetSystemDefaultLCID());
}
