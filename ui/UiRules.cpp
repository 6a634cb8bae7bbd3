/*
 * Pure rules behind the main window's display, with no state of their own: which status 标签6 shows,
 * which address index survives a changed list, tray mouse messages as actions, the first image of
 * an ICO file, whether a message-box answer lets the window close, and the text naming ports that
 * cannot listen.
 */
#include "UiRules.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t MouseLeftUp = 0x0202;
constexpr uint32_t MouseLeftDoubleClick = 0x0203;
constexpr uint32_t MouseRightUp = 0x0205;
constexpr uint32_t ContextMenu = 0x007B;

uint32_t readLittle(const unsigned char* p, std::size_t bytes) {
    uint32_t value = 0;
    // Bytes are read from the last to the first, each shifted in below the earlier ones, so the
    // bytes 01 00 read as 1.
    for (std::size_t i = bytes; i-- > 0;) value = (value << 8) | p[i];
    return value;
}

}  // namespace

std::optional<UiString> statusText(const StatusFacts& facts) {
    // Only one status shows, in this order of precedence; with none of the facts set, there is no
    // text.
    if (facts.runWaiting) return UiString::标签6等待窗口;
    if (facts.pasteFailed) return facts.outputWrong ? UiString::标签6Output设置有误 : UiString::标签6粘贴失败;
    if (facts.logFailing) return UiString::标签6日志失败;
    if (facts.copied) return UiString::标签6复制成功;
    return std::nullopt;
}

std::size_t addressToShow(const std::vector<Text>& before, std::size_t shown, const std::vector<Text>& after) {
    // Index 0 is the fallback when the first entry was shown, the index is out of range, or the
    // shown address is not in the new list.
    if (shown == 0 || shown >= before.size()) return 0;
    const auto kept = std::find(after.begin(), after.end(), before[shown]);
    return kept == after.end() ? 0 : static_cast<std::size_t>(kept - after.begin());
}

std::optional<TrayAction> trayActionOf(uint32_t mouseMessage) {
    switch (mouseMessage) {
    case MouseLeftUp: return TrayAction::LeftUp;
    case MouseLeftDoubleClick: return TrayAction::LeftDoubleClick;
    case MouseRightUp:
    case ContextMenu: return TrayAction::RightUp;
    default: return std::nullopt;
    }
}

std::optional<IconImageView> firstIconImage(const unsigned char* file, std::size_t size) {
    constexpr std::size_t DirectoryHeader = 6, DirectoryEntry = 16, InfoHeader = 40;
    if (size < DirectoryHeader + DirectoryEntry) return std::nullopt;
    // Reserved must be 0, the type 1 (icon) and the count at least 1; only the first directory
    // entry is used.
    if (readLittle(file, 2) != 0 || readLittle(file + 2, 2) != 1 || readLittle(file + 4, 2) < 1)
        return std::nullopt;
    const unsigned char* entry = file + DirectoryHeader;
    const uint32_t imageSize = readLittle(entry + 8, 4);
    const uint32_t imageOffset = readLittle(entry + 12, 4);
    // Comparing against size - imageOffset only after imageOffset <= size keeps the bound from
    // overflowing.
    if (imageOffset > size || imageSize > size - imageOffset || imageSize < InfoHeader)
        return std::nullopt;
    const unsigned char* image = file + imageOffset;
    if (readLittle(image, 4) != InfoHeader) return std::nullopt;
    IconImageView view{};
    view.bytes = image;
    view.size = imageSize;
    view.width = static_cast<int32_t>(readLittle(image + 4, 4));
    // The stored height covers both the colour and the mask bitmaps, so it is halved.
    view.height = static_cast<int32_t>(readLittle(image + 8, 4)) / 2;
    view.bitsPerPixel = static_cast<uint16_t>(readLittle(image + 14, 2));
    return view;
}

bool closeAllowed(int messageBoxResult) {
    constexpr int Cancel = 2, No = 7;  // IDCANCEL .. IDNO: every answer but OK
    return messageBoxResult < Cancel || messageBoxResult > No;
}

UiText portsDownText(const std::vector<int32_t>& downPorts, Language language) {
    // For ports {1223, 1224} this gives "1223", the joining text, then "1224", all placed in the
    // 标签客户端无法监听 message.
    if (downPorts.empty()) return {};
    UiText ports;
    for (const int32_t port : downPorts) {
        if (!ports.empty()) ports += uiText(UiString::标签客户端端口连接, language);
        ports += uiNumber(static_cast<uint64_t>(port));
    }
    return uiTextWith(UiString::标签客户端无法监听, language, ports);
}
