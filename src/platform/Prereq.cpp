#include "platform/Prereq.h"

#include <QImageReader>

bool RuntimePrereq::present() const
{
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return formats.contains("svg") && formats.contains("gif");
}

QString PrereqUrl(const QString &portalHost)
{
    return QLatin1String("http://") + portalHost + QLatin1String("/download/runtime/");
}
