#pragma once

// The client's font: 9 points, 宋体 on Windows and Noto Sans CJK SC
// elsewhere, so the Chinese captions fit the narrow main window.
void applyApplicationFont();
