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

// The default GUI font of a simplified-Chinese Windows has the glyphs of
// the Chinese texts; any font has those of the English ones.
bool stockFontDraws(Language language) {
    return language == Language::English || stockFont().lfCharSet == GB2312_CHARSET;
}

// Shipped with Windows 7 and later; its glyphs cover the Chinese texts.
constexpr wchar_t YaHeiUi[] = L"Microsoft YaHei UI";

LOGFONTW interfaceFont(Language language) {
    if (stockFontDraws(language)) return stockFont();
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return stockFont();
    LOGFONTW font = metrics.lfMessageFont;
    if (fontInstalled(YaHeiUi)) {
        UiTextView(YaHeiUi).copy(font.lfFaceName, LF_FACESIZE - 1);
        font.lfFaceName[std::size(YaHeiUi) - 1] = L'\0';
        font.lfCharSet = DEFAULT_CHARSET;
    }
    return font;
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
