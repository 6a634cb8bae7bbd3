#pragma once
// The log file on disk and its side file (the log's name and ".pending"),
// used only by the writer thread.  The log is opened for each batch of
// lines and closed at once, shared for reading, so that the user can open
// it while the program runs and a spreadsheet that locks it only delays
// the lines.  A file keeps the encoding it has: UTF-8 when it begins with
// the byte-order mark, the ANSI code page otherwise; lines come in the
// encoding of this run, and a new file is made in it.
#include <windows.h>

#include <optional>

#include "../base/Text.h"
#include "LogRules.h"
#include "LogWriter.h"

class LogFile final : public LogFiles {
public:
    // utf8Lines: the lines come in UTF-8, else in the ANSI code page.
    LogFile(Text path, bool utf8Lines)
        : path_(std::move(path)), sidePath_(path_ + Text(SideFileSuffix)), utf8Lines_(utf8Lines) {}
    // A file that is new (or empty) gets the header line first.
    std::size_t appendLog(std::string_view bytes) override;
    bool appendSide(std::string_view bytes) override;
    std::optional<Text> readSide(uint64_t offset, std::size_t most) override;
    bool removeSide() override;
    bool dropSidePrefix(uint64_t offset) override;

private:
    bool fileIsUtf8(HANDLE file, uint64_t size);
    std::size_t appendConverted(HANDLE file, std::string_view lines);

    Text path_, sidePath_;
    bool utf8Lines_;
    // What the log was found to be, and which file that was: the same file
    // (by its index) that has not shrunk since is not read again.
    struct Known {
        uint64_t fileIndex = 0, size = 0;
        bool utf8 = false;
    };
    std::optional<Known> known_;
};

// The local time now, as the log writes it.
LocalTime localTimeNow();
