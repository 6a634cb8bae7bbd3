#include "UiRules.h"

#include <cstring>

namespace {

constexpr uint32_t MouseLeftUp = 0x0202;
constexpr uint32_t MouseLeftDoubleClick = 0x0203;
constexpr uint32_t MouseRightUp = 0x0205;
constexpr uint32_t ContextMenu = 0x007B;

uint32_t readLittle(const unsigned char* p, std::size_t bytes) {
    uint32_t value = 0;
    for (std::size_t i = bytes; i-- > 0;) value = (value << 8) | p[i];
    return value;
}

}  // namespace

std::string_view statusText(const StatusFacts& facts) {
    if (facts.pasteFailed) return PasteFailed;
    if (facts.logFailing) return LogFailed;
    if (facts.copied) return CopySucceeded;
    return {};
}

std::string logLinesDroppedText(uint64_t lines) {
    return "日志文件和旁边的 .pending 文件都无法写入，已丢失 " + std::to_string(lines) + " 行记录。";
}

std::string logLinesNotKeptText(uint64_t lines) {
    return "短时间内收到的条码过多，日志未能记录其中 " + std::to_string(lines) + " 行。";
}

std::string logLinesLostText(uint64_t lines) {
    return "日志文件和旁边的 .pending 文件都无法写入：" + std::to_string(lines) + " 行记录没有保存，已丢失。";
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
    if (readLittle(file, 2) != 0 || readLittle(file + 2, 2) != 1 || readLittle(file + 4, 2) < 1)
        return std::nullopt;
    const unsigned char* entry = file + DirectoryHeader;
    const uint32_t imageSize = readLittle(entry + 8, 4);
    const uint32_t imageOffset = readLittle(entry + 12, 4);
    if (imageOffset > size || imageSize > size - imageOffset || imageSize < InfoHeader)
        return std::nullopt;
    const unsigned char* image = file + imageOffset;
    if (readLittle(image, 4) != InfoHeader) return std::nullopt;
    IconImageView view{};
    view.bytes = image;
    view.size = imageSize;
    view.width = static_cast<int32_t>(readLittle(image + 4, 4));
    view.height = static_cast<int32_t>(readLittle(image + 8, 4)) / 2;
    view.bitsPerPixel = static_cast<uint16_t>(readLittle(image + 14, 2));
    return view;
}

bool closeAllowed(int messageBoxResult) {
    constexpr int Cancel = 2, No = 7;  // IDCANCEL .. IDNO: every answer but OK
    return messageBoxResult < Cancel || messageBoxResult > No;
}

std::string portsDownText(const std::vector<int32_t>& downPorts) {
    if (downPorts.empty()) return {};
    std::string text = "端口";
    const char* joiner = "";
    for (const int32_t port : downPorts) {
        text += joiner + std::to_string(port);
        joiner = "、";
    }
    return text + "无法监听";
}
