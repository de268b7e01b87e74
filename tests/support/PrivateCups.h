#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A CUPS scheduler of the test's own, on a socket in a temporary folder, with
// one raw queue "Receipt" as the default destination. Its backend keeps the
// document of each job (the PDF that Qt sends) in outputPath().
//
// The process's CUPS clients (Qt's print support, lpoptions) are pointed at
// it through CUPS_SERVER, and HOME moves into the folder so that a default
// chosen with lpoptions stays there. Call start() before anything prints.
class PrivateCups
{
public:
    static constexpr char Queue[] = "Receipt";

    PrivateCups() = default;
    ~PrivateCups();
    PrivateCups(const PrivateCups &) = delete;
    PrivateCups &operator=(const PrivateCups &) = delete;

    // False, with the reason, when no scheduler could be started here.
    bool start(QString *why);
    QString outputPath() const { return m_dir.filePath(QStringLiteral("out/receipt.pdf")); }
    // Waits until a job's document has been written whole.
    bool waitForOutput(int milliseconds = 15000) const;
    // Adds another queue, for a default that is not the receipt printer.
    bool addQueue(const QString &name) const;
    // The receipt queue refuses new jobs (cupsreject), or takes them again.
    bool refuseJobs(bool refuse) const;

private:
    bool run(const QString &program, const QStringList &arguments, QString *why = nullptr) const;

    QTemporaryDir m_dir;
    QProcess m_cupsd;
};
