#include "platform/SystemLocale.h"

#include <QLocale>

int HostLocale::defaultLocaleId() const
{
    const QLocale locale = QLocale::system();
    const bool simplifiedChinese = locale.language() == QLocale::Chinese
        && locale.territory() == QLocale::China
        && locale.script() != QLocale::TraditionalHanScript;
    return simplifiedChinese ? SimplifiedChinese : 0;
}
