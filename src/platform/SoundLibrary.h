#pragma once

#include <QString>

class SoundPlayer;

// The client's sound library, built from platform/sound/: it alone links Qt
// Multimedia, and is loaded on the first sound.
namespace SoundLibrary {

// Its one entry point: a new player that plays through Qt Multimedia.
using CreateFunction = SoundPlayer *(*)();
inline constexpr char CreateName[] = "tovaluCreateSoundPlayer";

// Beside the executable, or in <prefix>/lib/tovalu for an installed client.
QString path();

} // namespace SoundLibrary
