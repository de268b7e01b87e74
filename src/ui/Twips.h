#pragma once

#include <QtGlobal>

// Window and control geometry is designed in twips; 15 twips make one logical
// pixel, and Qt scales logical pixels on high-DPI screens.
constexpr int twips(int value)
{
    return value >= 0 ? (value + 7) / 15 : -((-value + 7) / 15);
}

constexpr int toTwips(int pixels)
{
    return pixels * 15;
}
