#pragma once

// The code our key maker's keys answer to when the key library looks for a
// plugged-in key. config.ini key "VardoFindCode" replaces it when not empty.
// Plain C++ so the simulated key library can share it.
inline constexpr char DefaultVardoFindCode[] = "3A7F19C0B52E8D46";
