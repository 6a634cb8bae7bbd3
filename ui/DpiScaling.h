#pragma once
// The screen's DPI as Windows tells it, and the default GUI font at another.
#include "../base/WinHandles.h"

// The DPI the process was given at its start (the primary screen's).
int systemDpi();
// The DPI of the screen the window is on; the system's before Windows 10.
int windowDpi(HWND window);
// DEFAULT_GUI_FONT drawn for dpi; null where the stock font is right already.
FontHandle guiFontFor(int dpi);
