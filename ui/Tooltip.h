#pragma once
// A tooltip over one control: shown by Windows when the mouse rests on it.
#include "../base/Text.h"
#include "../base/WinHandles.h"

class Tooltip {
public:
    Tooltip(HWND parent, HWND control);
    Tooltip(const Tooltip&) = delete;
    Tooltip& operator=(const Tooltip&) = delete;
    void setText(UiTextView text);
    // For a tooltip made while the mouse moves over its control: the move
    // being handled is passed on, so that the tip shows without another.
    void relayMouseMove();
    HWND window() const { return window_; }

private:
    HWND control_;
    HWND window_ = nullptr;  // owned by the parent: destroyed with it
    bool added_ = false;
};
