#include "platform/Prereq.h"

#include <QImageReader>

bool RuntimePrereq::present() const
{
    // A picture named by its format's suffix is tried with that format's
    // plugin first, so only the two plugins are loaded, not every one installed.
    for (const char *picture : {":/pictures/levelup.gif", ":/pictures/tovalu.svg"}) {
        QImageReader reader(QString::fromLatin1(picture));
        if (!reader.canRead())
            return false;
    }
    return true;
}

QString PrereqUrl(const QString &portalHost)
{
    return QLatin1String("http://") + portalHost + QLatin1String("/download/runtime/");
}
