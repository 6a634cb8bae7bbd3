#include "DpiScaling.h"

#include "../base/LateFunction.h"

namespace {

int CALLBACK noteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool fontInstalled(UiTextView face) {
    LOGFONTW font = {};
    font.lfCharSet = DEFAULT_CHARSET;
    face.substr(0, LF_FACESIZE - 1).copy(font.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    const HDC screen = GetDC(nullptr);
    if (!screen) return false;
    EnumFontFamiliesExW(screen, &font, noteFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

LOGFONTW stockFont() {
    LOGFONTW font = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    return font;
}

bool eastAsian(BYTE charSet) {
    return charSet == GB2312_CHARSET || charSet == CHINESEBIG5_CHARSET || charSet == SHIFTJIS_CHARSET ||
           charSet == HANGUL_CHARSET;
}

// The default GUI font of a simplified-Chinese Windows has the glyphs of the
// Chinese texts.  That of any Windows has the letters of the English ones,
// but an East Asian one draws them all as wide as digits: too wide for the
// labels, which were measured in the Western one.
bool stockFontDraws(Language language) {
    const BYTE charSet = stockFont().lfCharSet;
    return language == Language::English ? !eastAsian(charSet) : charSet == GB2312_CHARSET;
}

LOGFONTW withFace(LOGFONTW font, UiTextView face) {
    face = face.substr(0, LF_FACESIZE - 1);
    face.copy(font.lfFaceName, face.size());
    font.lfFaceName[face.size()] = L'\0';
    font.lfCharSet = DEFAULT_CHARSET;
    return font;
}

LOGFONTW interfaceFont(Language language) {
    if (stockFontDraws(language)) return stockFont();
    // Tahoma 8 pt is the default GUI font of the Western Windows.
    if (language == Language::English) {
        LOGFONTW font = withFace(stockFont(), L"Tahoma");
        font.lfHeight = -MulDiv(8, systemDpi(), 72);
        return font;
    }
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return stockFont();
    // Their glyphs cover the Chinese texts: the first from Windows 8 on, the
    // second in Windows 7; else the message font, which Windows links to one.
    for (const UiTextView face : {L"Microsoft YaHei UI", L"Microsoft YaHei"})
        if (fontInstalled(face)) return withFace(metrics.lfMessageFont, face);
    return metrics.lfMessageFont;
}

}  // namespace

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

FontHandle interfaceFontFor(int dpi, Language language) {
    const int made = systemDpi();
    if (dpi == made && stockFontDraws(language)) return FontHandle();
    LOGFONTW font = interfaceFont(language);
    font.lfHeight = MulDiv(font.lfHeight, dpi, made);
    font.lfWidth = 0;
    return FontHandle(CreateFontIndirectW(&font));
}

UiText ownFontFace(UiTextView face, Language language) {
    if (stockFontDraws(language) || fontInstalled(face)) return UiText(face);
    return interfaceFont(language).lfFaceName;
}
