#include "platform/DefaultPrinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>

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

DefaultPrinter::PrintResult SystemDefaultPrinter::print(const QString &docName,
                                                        const std::function<bool(QPrinter &)> &draw) const
{
    QPrinter queue;
    if (!select(queue))
        return PrintResult::NoPrinter;
    // The pages are drawn into a PDF, the document CUPS prints, and handed
    // to the queue; its answer is the job's outcome.
    QTemporaryDir folder;
    if (!folder.isValid())
        return PrintResult::Failed;
    const QString document = folder.filePath(QStringLiteral("job.pdf"));
    QString media;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(docName);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(document);
        if (!draw(printer) || printer.printerState() == QPrinter::Error)
            return PrintResult::Failed;
        media = printer.pageLayout().pageSize().key();
    }
    QProcess lp;
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), queue.printerName(), QStringLiteral("-t"), docName,
                                    QStringLiteral("-o"), QStringLiteral("media=") + media,
                                    document});
    const bool taken = lp.waitForFinished(30000) && lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
    return taken ? PrintResult::Printed : PrintResult::Failed;
}
