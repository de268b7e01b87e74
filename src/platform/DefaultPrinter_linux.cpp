#include "platform/DefaultPrinter.h"

#include <QPrinterInfo>
#include <QProcess>

namespace {
// A CUPS queue as an entry: the queue, its make and model, and its location
// in the places of the device, driver and port.
QString entryOf(const QPrinterInfo &printer)
{
    return printer.printerName() + QLatin1Char(',') + printer.makeAndModel() + QLatin1Char(',')
        + printer.location();
}
} // namespace

QString SystemDefaultPrinter::current() const
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    return printer.isNull() ? QString() : entryOf(printer);
}

QStringList SystemDefaultPrinter::installed() const
{
    QStringList entries;
    for (const QPrinterInfo &printer : QPrinterInfo::availablePrinters())
        entries << entryOf(printer);
    return entries;
}

bool SystemDefaultPrinter::setCurrent(const QString &entry)
{
    const QString name = deviceName(entry);
    if (name.isEmpty())
        return false;
    // The queue's name is one argument of the program; no shell sees it.
    QProcess lpoptions;
    lpoptions.start(QStringLiteral("lpoptions"), {QStringLiteral("-d"), name});
    return lpoptions.waitForFinished(10000) && lpoptions.exitStatus() == QProcess::NormalExit
        && lpoptions.exitCode() == 0;
}
