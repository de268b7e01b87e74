#include "platform/DefaultPrinter.h"

#include <QPrinter>
#include <QPrinterInfo>

bool DefaultPrinter::select(QPrinter &printer) const
{
    const QString name = deviceName(current());
    if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull())
        return false;
    printer.setPrinterName(name);
    return true;
}
