#pragma once

#include <QString>

class SoundPlayer;

// The client's sound library, built from platform/sound/: it alone links the
// sound stack, and is loaded on the first sound.
namespace SoundLibrary {

// Its one entry point: a new player that plays through the sound stack.
using CreateFunction = SoundPlayer *(*)();
inline constexpr char CreateName[] = "tovaluCreateSoundPlayer";

// Beside the executable, or in the private library folder of an installed client.
QString path();

} // namespace SoundLibrary
