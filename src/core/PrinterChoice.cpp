#include "core/PrinterChoice.h"

#include "core/AppContext.h"
#include "platform/DefaultPrinter.h"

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

bool PrinterChoice::choose(AppContext &context, const QString &entry)
{
    // The setting follows only a default the system took, so the receipt's
    // check does not report a printer as chosen that is not.
    if (!context.printer->setCurrent(entry))
        return false;
    context.settings.WriteIni(QLatin1String(IniKey::PrinterName), entry);
    return true;
}

bool PrinterChoice::anyChosen(const AppContext &context)
{
    return !context.settings.ReadIni(QLatin1String(IniKey::PrinterName)).isEmpty();
}

bool PrinterChoice::chosenIsDefault(const AppContext &context)
{
    // No default printer at all matches no choice either.
    const QString current = context.printer->current();
    return !current.isEmpty() && current == context.settings.ReadIni(QLatin1String(IniKey::PrinterName));
}
