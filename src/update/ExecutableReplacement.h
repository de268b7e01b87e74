#pragma once

#include <QByteArray>
#include <QString>

// Putting a new executable in place of the running one, keeping the old one
// as a backup beside it.
namespace ExecutableReplacement {

// The backup of an executable: its path with a final ".exe" (any case)
// replaced, or anything else kept, then ".bak" ("tovalu.exe" and "tovalu"
// both give "tovalu.bak").
QString backupPath(const QString &executablePath);

// Writes bytes completely into a temporary file beside the executable (with
// the executable's permissions), moves the executable to its backup name
// (replacing an older backup), then renames the new file into place. A running
// executable may be moved, so this works while the client runs.
// False on any failure, after which the old executable is back at its path:
// a failed write leaves the folder as it was; a failure after the move puts
// the backup back.
bool replace(const QString &executablePath, const QByteArray &bytes);

} // namespace ExecutableReplacement
