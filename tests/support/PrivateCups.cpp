/*
 * Runs a private CUPS scheduler inside the object's temporary folder. start() writes the two
 * configuration files and a shell backend, and links the system's helper programs beside that
 * backend. It then points this process's CUPS clients at the new socket, launches cupsd and
 * creates and selects the receipt queue with lpadmin. Every later call goes through run(), which
 * starts one CUPS command-line tool and relies on the CUPS_SERVER that start() set. The destructor
 * stops the scheduler, but the changed environment variables stay.
 */
#include "PrivateCups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <unistd.h>

namespace {
const QString kCupsd = QStringLiteral("/usr/sbin/cupsd");
const QString kServerBin = QStringLiteral("/usr/lib/cups");

// Writes the job's document to the file named after "pdfout:" in its device URI.
const char kBackend[] = "#!/bin/sh\n"
                        "if [ $# -eq 0 ]; then echo 'direct pdfout \"Unknown\" \"Receipt PDF\"'; exit 0; fi\n"
                        "out=${DEVICE_URI#pdfout:}\n"
                        "if [ $# -ge 6 ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
                        "mv \"$out.part\" \"$out\"\n";

// Fails on an open error or a short write. An empty permissions set leaves the file's mode as
// created; any other set is applied after closing.
bool writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return permissions == QFile::Permissions() || file.setPermissions(permissions);
}
} // namespace

// Gives cupsd five seconds to end on SIGTERM, then kills it and waits one more second, so the
// scheduler does not outlive the test.
PrivateCups::~PrivateCups()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000))
            m_cupsd.kill();
        m_cupsd.waitForFinished(1000);
    }
}

bool PrivateCups::start(QString *why)
{
    // cups-exec is looked for under the system ServerBin because the private ServerBin only links
    // to that daemon folder.
    if (!QFileInfo(kCupsd).isExecutable() || !QFileInfo(kServerBin + QStringLiteral("/daemon/cups-exec")).exists()) {
        *why = QStringLiteral("cupsd is not installed");
        return false;
    }
    // The scheduler runs backends as root only for a root scheduler.
    if (geteuid() != 0) {
        *why = QStringLiteral("a private cupsd needs root here");
        return false;
    }
    const QString root = m_dir.path();
    QDir dir(root);
    for (const char *sub : {"spool", "tmp", "cache", "state", "log", "bin/backend", "out"})
        dir.mkpath(QLatin1String(sub));
    // 0x7777 is every Qt read, write and execute flag for owner, user, group and others, so the
    // backend can drop the PDF there whichever account it runs as.
    QFile::setPermissions(dir.filePath(QStringLiteral("out")), QFile::Permissions(0x7777));
    // The private ServerBin borrows the system's daemon, filter, notifier and cgi-bin. Its backend
    // folder holds only pdfout, so that is the only backend this scheduler finds.
    for (const char *sub : {"daemon", "filter", "notifier", "cgi-bin"})
        QFile::link(kServerBin + QLatin1Char('/') + QLatin1String(sub), dir.filePath(QStringLiteral("bin/") + QLatin1String(sub)));
    const QString socket = dir.filePath(QStringLiteral("cups.sock"));
    const QByteArray cupsd = "Listen " + socket.toUtf8() + "\nLogLevel warn\nDefaultAuthType None\nWebInterface No\n"
                             "Browsing No\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    QByteArray files;
    // Each path is the root plus a suffix: RequestRoot becomes "<root>/spool", and ServerRoot is
    // the root itself.
    for (const auto &[key, sub] : {std::pair{"ServerRoot", ""}, {"RequestRoot", "/spool"}, {"TempDir", "/tmp"},
                                   {"CacheDir", "/cache"}, {"StateDir", "/state"}, {"ServerBin", "/bin"},
                                   {"ErrorLog", "/log/error_log"}, {"AccessLog", "/log/access_log"},
                                   {"PageLog", "/log/page_log"}})
        files += QByteArray(key) + ' ' + root.toUtf8() + sub + '\n';
    files += "DataDir /usr/share/cups\nUser lp\nGroup lp\nSystemGroup root\n";
    if (!writeFile(dir.filePath(QStringLiteral("cupsd.conf")), cupsd)
        || !writeFile(dir.filePath(QStringLiteral("cups-files.conf")), files)
        || !writeFile(dir.filePath(QStringLiteral("bin/backend/pdfout")), kBackend,
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                          | QFile::ReadOther | QFile::ExeOther)) {
        *why = QStringLiteral("cannot write the scheduler's files");
        return false;
    }

    // Set before any CUPS tool runs, since run() names no server of its own and each child
    // inherits this environment.
    qputenv("CUPS_SERVER", socket.toUtf8());
    qputenv("CUPS_SERVERROOT", root.toUtf8());
    qputenv("HOME", root.toUtf8());
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so QProcess owns it and its merged output can explain a
    // failed start.
    m_cupsd.start(kCupsd, {QStringLiteral("-f"), QStringLiteral("-c"), dir.filePath(QStringLiteral("cupsd.conf")),
                           QStringLiteral("-s"), dir.filePath(QStringLiteral("cups-files.conf"))});
    // The socket file appearing is the sign of readiness. The loop also ends as soon as cupsd
    // exits, so a broken configuration is reported at once rather than after ten seconds.
    const QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(socket) && m_cupsd.state() != QProcess::NotRunning && !deadline.hasExpired())
        QThread::msleep(50);
    if (!QFileInfo::exists(socket)) {
        *why = QStringLiteral("cupsd did not start: ") + QString::fromLocal8Bit(m_cupsd.readAll());
        return false;
    }
    // -E enables the queue and makes it accept jobs. The second call makes it the default, and the
    // first failing call stops the chain with its reason in why.
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QLatin1String(Queue), QStringLiteral("-v"),
                                           QStringLiteral("pdfout:") + outputPath(), QStringLiteral("-E")}, why)
        && run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QLatin1String(Queue)}, why);
}

bool PrivateCups::addQueue(const QString &name) const
{
    // An extra queue writes to the receipt path with ".name" appended, so its jobs never make
    // outputPath() appear and waitForOutput() stays false for them.
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-v"),
                                           QStringLiteral("pdfout:") + outputPath() + QStringLiteral(".") + name,
                                           QStringLiteral("-E")});
}

bool PrivateCups::refuseJobs(bool refuse) const
{
    return run(refuse ? QStringLiteral("cupsreject") : QStringLiteral("cupsaccept"), {QLatin1String(Queue)});
}

// The backend writes a .part file and renames it, so the file existing means the document is
// whole. This polls every 50 ms until then or the deadline.
bool PrivateCups::waitForOutput(int milliseconds) const
{
    const QDeadlineTimer deadline(milliseconds);
    while (!QFileInfo::exists(outputPath()) && !deadline.hasExpired())
        QThread::msleep(50);
    return QFileInfo::exists(outputPath());
}

bool PrivateCups::run(const QString &program, const QStringList &arguments, QString *why) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A tool that runs past ten seconds, crashes or exits non-zero counts as a failure. The
    // message then carries the command line and everything the tool printed.
    const bool ok = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (!ok && why)
        *why = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
            + QString::fromLocal8Bit(process.readAll());
    return ok;
}
