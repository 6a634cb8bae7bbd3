#pragma once
// A label drawn by the program: its caption is its window text, drawn as one
// transparent, left-aligned, vertically centred line on the button face.
#include <functional>
#include <string_view>

#include "../base/Text.h"
#include "../base/WinHandles.h"

struct LabelStyle {
    UiTextView fontFace;        // empty: the interface's font
    LONG fontHeight = 0;        // pixels at 96 DPI, negative: the character height
    COLORREF textColour = RGB(0, 0, 0);
    bool sunken = false;    // WS_EX_CLIENTEDGE
    bool engraved = false;  // a white copy under the caption, one pixel up and left
};

class Label {
public:
    Label(HWND parent, int x, int y, int width, int height, UiTextView caption, const LabelStyle& style);
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

    HWND window() const { return window_; }
    UiText caption() const;
    void setCaption(UiTextView caption);  // redraws at once
    int captionWidth() const;             // in pixels, in the font it is drawn in
    // Its fonts for another DPI: its own font's height scaled, and the
    // interface's font to use instead of the stock one (null: the stock one).
    void setDpi(int dpi, HFONT guiFont);
    // Raised when the left button goes down over the label.
    void onLeftButtonDown(std::function<void()> handler) { onLeftButtonDown_ = std::move(handler); }
    // Raised at every move of the mouse over the label.
    void onMouseMove(std::function<void()> handler) { onMouseMove_ = std::move(handler); }

private:
    static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void paint(HDC dc) const;
    HGDIOBJ font() const;

    LabelStyle style_;
    FontHandle ownFont_;
    HFONT guiFont_ = nullptr;  // not owned
    HWND window_ = nullptr;  // a child: destroyed with its parent
    std::function<void()> onLeftButtonDown_;
    std::function<void()> onMouseMove_;
};
