#pragma once

#include <QString>
#include <QStringList>

class AppContext;
class DefaultPrinter;
class QWidget;

// The print page of the settings dialog: the printer list, choosing the
// default printer and buying a receipt printer.
namespace PrinterChoice {

// The list's only entry when the system has no printer.
inline const QString NoPrinter = QStringLiteral("未检测到打印设备");

// The default printer first, then every other installed printer in the
// system's order; empty when no printer is installed.
QStringList listEntries(const DefaultPrinter &printer);

// A double click on an entry: it becomes the system default and the setting
// PrinterName, and the agent is told.
void choose(AppContext &context, QWidget *parent, const QString &entry);

// "点此购买": the shop page that sells receipt printers, in the browser.
void buyPrinter(AppContext &context);

} // namespace PrinterChoice
