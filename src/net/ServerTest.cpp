/*
 * Probes a host by requiring its test page to answer exactly "ok".
 */
#include "net/ServerTest.h"

#include "net/Http.h"

bool serverTest(const QString &host)
{
    return HttpGet(QLatin1String("http://") + host + QLatin1String("/api/sys/vtest.asp"))
        == QLatin1String("ok");
}
