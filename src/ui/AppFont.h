#pragma once

#include <QString>

// The client's font: 9 points, 宋体 on Windows and Noto Sans CJK SC
// elsewhere, so the Chinese captions fit the narrow main window.
void applyApplicationFont();

// The receipt's fonts: 宋体 (serif) and 黑体 (sans) on Windows, Noto
// Serif CJK SC and Noto Sans CJK SC elsewhere.
QString songTiFamily();
QString heiTiFamily();
