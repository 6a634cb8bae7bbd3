#pragma once
// The user interface's fixed texts and rules, free of the platform.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UiTexts.h"

// What 标签6 has to tell, each for as long as it stands.
struct StatusFacts {
    bool pasteFailed = false;  // a scan was not typed, and none has been typed since
    bool logFailing = false;   // lines of the scan log wait for the file
    bool copied = false;       // the last copy from the history worked
    bool runWaiting = false;   // a batch waits for its window to come back
    bool outputWrong = false;  // ... the last failure was the "Output" template's
};
// A batch that waits first: the user must bring its window back.  Then a
// paste failure (a template that cannot be read named as such), the log's,
// the copy; else nothing.
std::optional<UiString> statusText(const StatusFacts& facts);

// 标签客户端 while some listener is not listening: the ports that are down,
// in the order given; empty when every port listens.
UiText portsDownText(const std::vector<int32_t>& downPorts, Language language);

// Which of the host's new addresses 标签IP shows after a change: the one
// the user had clicked to, while the host still has it; else the first.
std::size_t addressToShow(const std::vector<Text>& before, std::size_t shown, const std::vector<Text>& after);

// What the user did on the notification-area entry.
enum class TrayAction { LeftUp = 1, LeftDoubleClick = 2, RightUp = 3 };

// The mouse message that the shell put in the callback's lParam; none for
// messages that raise no event.
std::optional<TrayAction> trayActionOf(uint32_t mouseMessage);

// The one image of an ICO file, as its directory entry and header describe it.
struct IconImageView {
    const unsigned char* bytes;
    std::size_t size;
    int32_t width;   // of the BITMAPINFOHEADER
    int32_t height;  // half the header's height: colour image and mask share it
    uint16_t bitsPerPixel;
};

// The first image of an ICO file, or none when the file is malformed.
std::optional<IconImageView> firstIconImage(const unsigned char* file, std::size_t size);

// The close question's answer: MessageBoxW's result maps to OK (0) unless it
// is one of Cancel, Abort, Retry, Ignore, Yes or No; a failed box (0) counts
// as OK.  True when the window may close.
bool closeAllowed(int messageBoxResult);
