#pragma once

#include <QStringList>

class AppContext;
class DefaultPrinter;

// The receipt printer the agent chose: made the system default on the
// settings dialog's print page and kept in the setting PrinterName, which the
// receipt checks before it prints.
namespace PrinterChoice {

// The default printer first, then every other installed printer in the
// system's order; empty when no printer is installed.
QStringList listEntries(const DefaultPrinter &printer);

// Makes the printer of an entry the system default and records it as chosen;
// false, with nothing recorded, when the system refuses it.
bool choose(AppContext &context, const QString &entry);

// A printer was chosen here at some time.
bool anyChosen(const AppContext &context);

// The system default is the printer chosen here: not changed outside the
// client since, and not missing.
bool chosenIsDefault(const AppContext &context);

} // namespace PrinterChoice
