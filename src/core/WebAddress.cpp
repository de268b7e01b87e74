/*
 * Accepts only http or https addresses, in any letter case, in which QUrl finds a host.
 */
#include "core/WebAddress.h"

#include <QUrl>

bool isWebAddress(const QString &url)
{
    const bool web = url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    return web && !QUrl(url).host().isEmpty();
}
