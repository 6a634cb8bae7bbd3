#pragma once
// The layout is drawn for 96 DPI; on any other screen every position, size
// and font height is scaled by DPI / 96.  Free of the platform.
#include <cstdint>

inline constexpr int BaseDpi = 96;

// value * dpi / 96, rounded half away from zero (font heights are negative).
constexpr int scaleToDpi(int value, int dpi) {
    const int64_t product = static_cast<int64_t>(value) * dpi;
    return static_cast<int>((product >= 0 ? product + BaseDpi / 2 : product - BaseDpi / 2) / BaseDpi);
}

struct LayoutRect {
    int x, y, width, height;
    bool operator==(const LayoutRect&) const = default;
};

// Edges are scaled, not sizes, so that neighbours that touch at 96 DPI
// still touch.
constexpr LayoutRect scaleRect(const LayoutRect& r, int dpi) {
    const int left = scaleToDpi(r.x, dpi), top = scaleToDpi(r.y, dpi);
    return {left, top, scaleToDpi(r.x + r.width, dpi) - left, scaleToDpi(r.y + r.height, dpi) - top};
}
