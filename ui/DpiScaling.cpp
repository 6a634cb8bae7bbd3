#include "DpiScaling.h"

#include "../base/LateFunction.h"

int systemDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

int windowDpi(HWND window) {
    // Windows 10 1607 and later; found at run time, so that Windows 7 starts.
    static const LateFunction<UINT(WINAPI*)(HWND)> getDpiForWindow("user32.dll", "GetDpiForWindow");
    const UINT dpi = getDpiForWindow ? getDpiForWindow(window) : 0;
    return dpi > 0 ? static_cast<int>(dpi) : systemDpi();
}

FontHandle guiFontFor(int dpi) {
    const int made = systemDpi();
    if (dpi == made) return FontHandle();
    LOGFONTA font = {};
    if (!GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font)) return FontHandle();
    font.lfHeight = MulDiv(font.lfHeight, dpi, made);
    font.lfWidth = 0;
    return FontHandle(CreateFontIndirectA(&font));
}
