#pragma once

#include <QString>

// The client's font: 9 points, 宋体 on Windows and Noto Sans CJK SC
// elsewhere, so the Chinese captions fit the narrow main window.
void applyApplicationFont();

// True where the client's font is the one its forms were designed for (宋体
// 9 pt on Windows). Elsewhere the CJK font's digits are wider and its lines
// taller: a room whose text would not fit there is made wide enough for it.
bool designedFont();

// The receipt's fonts: 宋体 (serif) and 黑体 (sans) on Windows, AR PL UMing
// CN and WenQuanYi Zen Hei elsewhere (fonts-arphic-uming, fonts-wqy-zenhei).
QString songTiFamily();
QString heiTiFamily();
