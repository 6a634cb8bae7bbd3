/*
 * A label window that the program draws itself. The constructor registers the class, makes the
 * label's own font from its style at the unscaled height when a face is named, creates the child
 * window and attaches this object to it. Painting fills the button face, then draws the window
 * text through font(). font() prefers the label's own font, then the interface font given by
 * setDpi, then the stock GUI font. setDpi remakes the label's own font at the new DPI, and the
 * mouse handlers forward left-button presses and mouse moves to callbacks.
 */
#include "Label.h"

#include "../base/WindowClass.h"
#include "Dpi.h"

namespace {

constexpr wchar_t LabelClass[] = L"WenloLabel";

HFONT createOwnFont(UiTextView face, LONG height) {
    LOGFONTW font = {};
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = PROOF_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH;
    face.copy(font.lfFaceName, sizeof font.lfFaceName - 1);
    return CreateFontIndirectW(&font);
}

}  // namespace

Label::Label(HWND parent, int x, int y, int width, int height, UiTextView caption, const LabelStyle& style)
    : style_(style) {
    registerWindowClass(LabelClass);
    // The height is used as given, at 96 DPI, until setDpi scales it.
    if (!style.fontFace.empty()) ownFont_.reset(createOwnFont(style.fontFace, style.fontHeight));
    window_ = CreateWindowExW(style.sunken ? WS_EX_CLIENTEDGE : 0, LabelClass, UiText(caption).c_str(),
                              WS_CHILD | WS_VISIBLE, x, y, width, height, parent, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (window_) attachWindow(window_, this, &Label::windowProc);
}

UiText Label::caption() const { return windowUiText(window_); }

void Label::setDpi(int dpi, HFONT guiFont) {
    guiFont_ = guiFont;
    // For example, a height of -12 at 120 DPI becomes -1440 rounded away from zero over 96, which
    // is -15.
    if (!style_.fontFace.empty()) ownFont_.reset(createOwnFont(style_.fontFace, scaleToDpi(style_.fontHeight, dpi)));
    InvalidateRect(window_, nullptr, TRUE);
}

void Label::setCaption(UiTextView caption) {
    SetWindowTextW(window_, UiText(caption).c_str());
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
}

HGDIOBJ Label::font() const {
    return ownFont_ ? static_cast<HGDIOBJ>(ownFont_.get())
           : guiFont_ ? static_cast<HGDIOBJ>(guiFont_)
                      : GetStockObject(DEFAULT_GUI_FONT);
}

// DT_CALCRECT only measures. The rectangle starts at zero, so its right edge is the width, and the
// result is 0 when no DC is available.
int Label::captionWidth() const {
    const HDC dc = GetDC(window_);
    if (!dc) return 0;
    const HGDIOBJ oldFont = SelectObject(dc, font());
    const UiText text = caption();
    RECT area = {};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, oldFont);
    ReleaseDC(window_, dc);
    return area.right - area.left;
}

void Label::paint(HDC dc) const {
    RECT area;
    GetClientRect(window_, &area);
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    const HGDIOBJ oldFont = SelectObject(dc, font());
    SetBkMode(dc, TRANSPARENT);
    const UiText text = caption();
    constexpr UINT Format = DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOCLIP;
    // The white copy is drawn at the unshifted rectangle, then the rectangle moves one pixel right
    // and down. The coloured caption then covers most of the copy, leaving white showing at the
    // top and left.
    if (style_.engraved) {
        SetTextColor(dc, RGB(255, 255, 255));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, Format);
        OffsetRect(&area, 1, 1);
    }
    SetTextColor(dc, style_.textColour);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, Format);
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK Label::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = windowOwner<Label>(window);
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return guarded([&] { return self->handle(message, wParam, lParam); });
}

LRESULT Label::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND window = window_;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(window, &ps);
        paint(dc);
        EndPaint(window, &ps);
        return 0;
    }
    // The background is not erased here because paint fills it. Skipping the erase avoids flicker
    // between the erase and the paint.
    case WM_ERASEBKGND: return 1;  // painting fills the background itself
    case WM_LBUTTONDOWN:
        if (onLeftButtonDown_) onLeftButtonDown_();
        return 0;
    case WM_MOUSEMOVE:
        if (onMouseMove_) onMouseMove_();
        return 0;
    // The object is detached before its window ends, so later messages go straight to
    // DefWindowProcW.
    case WM_NCDESTROY: detachWindow(window); break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
