#pragma once

#include <QString>

// The folder "Skin" beside the executable and the skins the client ships.
namespace SkinFolder {

// The skin files, "115.she" to "122.she", in their resource order.
inline constexpr int FirstSkin = 115;
inline constexpr int LastSkin = 122;

// Creates the folder if needed and, when it holds no file at all, writes the
// built-in skins into it. A folder holding any file is left untouched, so
// skins the agent removed or added by hand stay as they are.
void install(const QString &folder);

// The first file of the folder in the order the file system lists it; "" for none.
QString firstFile(const QString &folder);

} // namespace SkinFolder
