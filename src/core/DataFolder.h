#pragma once

#include <QString>
#include <QStringList>

// The system's program folders: what is installed there belongs to the
// package manager (or the administrator's own installation), never to the
// client running from it.
QStringList systemProgramFolders();

// True when folder lies inside one of systemFolders, links resolved: what is
// installed there is the package manager's.
bool isSystemFolder(const QString &folder, const QStringList &systemFolders = systemProgramFolders());

// True when the client may keep its files in folder and replace its own
// executable there: the folder can be written and lies outside every one of
// systemFolders. An administrator can write /usr/bin, yet an installed
// client's settings do not belong beside it, nor may an update replace a file
// of the package.
bool isOwnFolder(const QString &folder, const QStringList &systemFolders = systemProgramFolders());

// Where the client keeps its own files (config.ini, pb.db, the "Skin" folder
// and the single-instance lock): beside the executable when that folder is
// the agent's own, as in a folder the agent unpacked, else the agent's
// per-user data folder, as for a client installed into a system folder or
// unpacked into a read-only one (see adoptSettings).
QString clientDataFolder(const QString &executableFolder, const QString &userFolder,
                         const QStringList &systemFolders = systemProgramFolders());

// The settings file of the client's folder.
inline const QString SettingsFileName = QStringLiteral("config.ini");

// A client that keeps its files in the per-user folder starts from the
// config.ini beside the executable (saved login, hosts) while the per-user
// folder has none yet; a config.ini of its own is never replaced.
void adoptSettings(const QString &executableFolder, const QString &userFolder);

// The per-user data folder of the client (on Linux ~/.local/share/tovalu).
QString userDataFolder();

// True when a file can be created in folder (permissions, read-only mounts
// and access lists all count, not only the mode bits).
bool isWritableFolder(const QString &folder);
