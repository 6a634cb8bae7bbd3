#pragma once
// The log file on disk and its side file (the log's name and ".pending"),
// used only by the writer thread.  The log is opened for each batch of
// lines and closed at once, shared for reading, so that the user can open
// it while the program runs and a spreadsheet that locks it only delays
// the lines.
#include "../base/Text.h"
#include "LogRules.h"
#include "LogWriter.h"

class LogFile final : public LogFiles {
public:
    explicit LogFile(Text path) : path_(std::move(path)), sidePath_(path_ + Text(SideFileSuffix)) {}
    // A file that is new (or empty) gets the header line first.
    std::size_t appendLog(std::string_view bytes) override;
    bool appendSide(std::string_view bytes) override;
    std::optional<Text> readSide(uint64_t offset, std::size_t most) override;
    bool removeSide() override;
    bool dropSidePrefix(uint64_t offset) override;

private:
    Text path_, sidePath_;
};

// The local time now, as the log writes it.
LocalTime localTimeNow();
