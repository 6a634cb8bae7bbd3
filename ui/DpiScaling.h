#pragma once
// The screen's DPI as Windows tells it, and the fonts of the interface at it.
#include "../base/Text.h"
#include "../base/WinHandles.h"
#include "UiTexts.h"

// The DPI the process was given at its start (the primary screen's).
int systemDpi();
// The DPI of the screen the window is on; the system's before Windows 10.
int windowDpi(HWND window);

// The font of the windows and controls at dpi for texts in the language: the
// default GUI font, as always, where it draws them.  Chinese texts on a
// Windows whose default GUI font is no simplified-Chinese one (Traditional
// Chinese, English, any other) take "Microsoft YaHei UI" when it is there,
// else the message font; English ones on an East Asian Windows take Tahoma.
// Null where the stock font is the one.
FontHandle interfaceFontFor(int dpi, Language language);
// The face of a label's own font: itself where the default GUI font draws the
// language or the face is installed; else that of the interface font.
UiText ownFontFace(UiTextView face, Language language);
