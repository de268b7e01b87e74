#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;

// The system's default printer. A printer is named by its entry: device
// name, driver name and port joined by ",", as the agent sees it in the
// printer list and as the setting PrinterName keeps it. Tests replace it.
class DefaultPrinter
{
public:
    virtual ~DefaultPrinter() = default;

    // The default printer's entry; "" when there is none or it cannot be read.
    virtual QString current() const = 0;
    // The entries of every installed printer, in the system's order.
    virtual QStringList installed() const = 0;
    // Makes the printer of this entry the system default; false on failure.
    virtual bool setCurrent(const QString &entry) = 0;

    // Points printer at the default printer; false when there is none.
    virtual bool select(QPrinter &printer) const;

    enum class PrintResult { Printed, NoPrinter, Failed };
    // One job named docName on the default printer, its pages drawn by draw
    // (false when drawing failed). Failed: the job could not be made, or the
    // print system did not take it.
    virtual PrintResult print(const QString &docName, const std::function<bool(QPrinter &)> &draw) const;

    // The device name of an entry: the text before its first ",".
    static QString deviceName(const QString &entry) { return entry.section(QLatin1Char(','), 0, 0); }
};

// Windows: the registry value "Device" of the current user's
// "Software\Microsoft\Windows NT\CurrentVersion\Windows" key and the spooler's
// printer list. Elsewhere: the CUPS default destination and queues, the
// default set with "lpoptions -d". A job goes to CUPS with "lp", whose answer
// tells whether the queue took it (a queue may refuse jobs); Qt's own CUPS
// engine does not report a refused job.
class SystemDefaultPrinter final : public DefaultPrinter
{
public:
    QString current() const override;
    QStringList installed() const override;
    bool setCurrent(const QString &entry) override;
    PrintResult print(const QString &docName, const std::function<bool(QPrinter &)> &draw) const override;
};
