#pragma once

#include <QString>

// Where the client keeps its own files (config.ini, pb.db, the "Skin" folder
// and the single-instance lock): beside the executable when the agent can
// write there, as in a folder the agent unpacked, else the agent's per-user
// data folder, as for a client installed into a read-only system folder.
QString clientDataFolder(const QString &executableFolder, const QString &userFolder);

// The per-user data folder of the client (on Linux ~/.local/share/tovalu).
QString userDataFolder();

// True when a file can be created in folder (permissions, read-only mounts
// and access lists all count, not only the mode bits).
bool isWritableFolder(const QString &folder);
