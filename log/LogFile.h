#pragma once
// The log file on disk and its side file (the log's name and ".pending"),
// used only by the writer's threads.  The log is opened for each batch of
// lines and closed at once, shared for reading, so that the user can open
// it while the program runs and a spreadsheet that locks it only delays
// the lines.  A file keeps the encoding it has: UTF-8 when it begins with
// the byte-order mark, the ANSI code page otherwise; lines are converted
// into it, and a new file is made in theirs.  Paths are wide: a folder's
// name may hold any character, whatever the system's code page.
#include <windows.h>

#include <optional>

#include "../base/Text.h"
#include "LogRules.h"
#include "LogWriter.h"

class LogFile final : public LogFiles {
public:
    // newCodePage: what a new log is made in, this run's lines' encoding.
    LogFile(WidePath path, uint32_t newCodePage)
        : path_(std::move(path)), sidePath_(path_ + WidePath(SideFileSuffix.begin(), SideFileSuffix.end())),
          newCodePage_(newCodePage) {}
    std::size_t appendLog(std::string_view lines, uint32_t codePage) override;
    std::optional<Text> logEnd(std::size_t most) override;
    Text asInLog(std::string_view lines, uint32_t codePage) override;
    bool appendSide(std::string_view lines, uint32_t codePage) override;
    std::optional<Text> readSide(uint64_t offset, std::size_t most) override;
    bool removeSide() override;
    bool dropSidePrefix(uint64_t head, uint64_t offset) override;

private:
    // What the log is: its encoding, and whether it ends at a line's end.
    struct Shape {
        uint32_t codePage;
        bool endsLine;
    };
    Shape shapeOf(HANDLE appending, uint64_t size);
    uint32_t newFileCodePage() const;

    WidePath path_, sidePath_;
    uint32_t newCodePage_;
    std::optional<uint32_t> endCodePage_;  // the log's, as logEnd found it
    // What the log was found to be, and which file that was: the same file
    // (by its index) that is still as long as the program left it is not
    // read again.
    struct Known {
        uint64_t fileIndex = 0, size = 0;
        Shape shape;
    };
    std::optional<Known> known_;
};

// The local time now, as the log writes it.
LocalTime localTimeNow();
