// MainWindow, the readers the program connects to ("Connect"): each one's
// bytes go the way a sender's on the scan port go, framed as the settings
// say, and 客户端 tells whether it is connected.
#include "../encoding/CodePages.h"
#include "MainWindow.h"

void MainWindow::startReaders() {
    if (state_.options.readers.empty()) return;
    readers_ = std::make_unique<ReaderLinks>(state_.options.readers);
    readers_->start({
        [this](const ReaderAddress& reader, bool connected) {
            const UiText name = utf16Of(reader.text, AnsiCodePage);
            showClientText(uiTextWith(connected ? UiString::标签客户端已连接 : UiString::标签客户端未连接, language_, name));
        },
        [this](std::string_view bytes, const Peer& reader) { onScanData(bytes, reader); },
        [this](const Peer& reader, bool broken) { onScanClientLeft(reader, broken); },
    });
}
