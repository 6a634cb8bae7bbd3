#pragma once
// The log file on disk.  It is opened for each batch of lines and closed at
// once, shared for reading, so that the user can open it while the program
// runs and a spreadsheet that locks it only delays the lines.
#include "../base/Text.h"
#include "ScanLog.h"

class LogFile final : public LogAppender {
public:
    explicit LogFile(Text path) : path_(std::move(path)) {}
    // A file that is new (or empty) gets the header line first.
    std::size_t append(std::string_view bytes) override;
    const Text& path() const { return path_; }

private:
    Text path_;
};

// The local time now, as the log writes it.
LocalTime localTimeNow();
