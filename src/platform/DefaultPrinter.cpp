/*
 * Shared printing steps: select points a printer at the default device, and print makes one
 * high-resolution job, lets draw fill it and maps the outcome to a PrintResult.
 */
#include "platform/DefaultPrinter.h"

#include <QPrinter>
#include <QPrinterInfo>

bool DefaultPrinter::select(QPrinter &printer) const
{
    const QString name = deviceName(current());
    // An empty entry counts as no printer, and so does a device name Qt's printer list does not
    // know.
    if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull())
        return false;
    printer.setPrinterName(name);
    return true;
}

DefaultPrinter::PrintResult DefaultPrinter::print(const QString &docName,
                                                  const std::function<bool(QPrinter &)> &draw) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(docName);
    if (!select(printer))
        return PrintResult::NoPrinter;
    if (!draw(printer) || printer.printerState() == QPrinter::Error)
        return PrintResult::Failed;
    return PrintResult::Printed;
}
