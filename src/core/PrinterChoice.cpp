#include "receipts/PrinterChoice.h"

#include "core/AppContext.h"
#include "net/Http.h"
#include "net/Reply.h"
#include "platform/DefaultPrinter.h"
#include "ui/MessageBox.h"

QStringList PrinterChoice::listEntries(const DefaultPrinter &printer)
{
    QStringList entries;
    const QString current = printer.current();
    if (!current.trimmed().isEmpty())
        entries << current;
    for (const QString &entry : printer.installed()) {
        if (entries.isEmpty() || entry != entries.constFirst())
            entries << entry;
    }
    return entries;
}

void PrinterChoice::choose(AppContext &context, QWidget *parent, const QString &entry)
{
    // The setting follows only a default the system took, so the receipt's
    // check does not report a printer as chosen that is not.
    if (!context.printer->setCurrent(entry)) {
        MessageBox::warning(parent, entry + QStringLiteral("无法设置为默认打印机"));
        return;
    }
    context.settings.WriteIni(QLatin1String(IniKey::PrinterName), entry);
    MessageBox::information(parent, entry + QStringLiteral("已设置为默认打印机"));
}

void PrinterChoice::buyPrinter(AppContext &context)
{
    const QString reply = HttpGet(context.api.apiUrl(QStringLiteral("/api/sys/buyurl.asp")));
    if (const auto url = TagValue(reply, QStringLiteral("printurl")))
        context.OpenUrl(*url, context.settings.IEForce);
}
