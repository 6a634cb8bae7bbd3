#include "LogFile.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "../base/WinHandles.h"
#include "../encoding/CodeEncoding.h"
#include "../encoding/CodePages.h"

namespace {

bool writeAll(HANDLE file, std::string_view bytes, std::size_t& written) {
    DWORD done = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    written = done;
    return ok && done == bytes.size();
}

std::optional<Text> readAt(HANDLE file, uint64_t offset, std::size_t length) {
    LARGE_INTEGER at = {};
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return std::nullopt;
    Text bytes(length, '\0');
    DWORD got = 0;
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(length), &got, nullptr)) return std::nullopt;
    bytes.resize(got);
    return bytes;
}

std::optional<uint64_t> sizeOf(HANDLE file) {
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size)) return std::nullopt;
    return static_cast<uint64_t>(size.QuadPart);
}

FileHandle openToRead(const WidePath& path) {
    return FileHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A file and its size: no file (and 0) when there is none, nothing when it
// is there and cannot be read now.
struct Opened {
    FileHandle file;
    uint64_t size = 0;
};
std::optional<Opened> openIfThere(const WidePath& path) {
    Opened opened{openToRead(path)};
    if (!opened.file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Opened{};
        return std::nullopt;
    }
    const std::optional<uint64_t> size = sizeOf(opened.file.get());
    if (!size) return std::nullopt;
    opened.size = *size;
    return opened;
}

uint32_t ansiCodePage() { return GetACP(); }

Text converted(std::string_view lines, uint32_t from, uint32_t to) {
    return from == to ? Text(lines) : textIn(utf16Of(lines, from), to);
}

using RecordEnds = std::vector<std::pair<std::size_t, std::size_t>>;  // each record's end: in the lines, converted

// Record by record: where each one ends is known on both sides.
Text convertedRecords(std::string_view lines, uint32_t from, uint32_t to, RecordEnds* ends = nullptr) {
    Text bytes;
    std::size_t at = 0;
    std::vector<std::size_t> cuts = recordEnds(lines);
    if (cuts.empty() || cuts.back() < lines.size()) cuts.push_back(lines.size());
    for (const std::size_t end : cuts) {
        bytes += converted(lines.substr(at, end - at), from, to);
        if (ends) ends->emplace_back(end, bytes.size());
        at = end;
    }
    return bytes;
}

// What a short write took is known in whole records of the caller's.  (A
// record cut by a full disk is written again whole, after a line end.)
std::size_t appendConverted(HANDLE file, std::string_view lines, uint32_t from, uint32_t to) {
    RecordEnds ends;
    const Text bytes = convertedRecords(lines, from, to, &ends);
    std::size_t written = 0;
    if (writeAll(file, bytes, written)) return lines.size();
    std::size_t taken = 0;
    for (const auto& [source, target] : ends)
        if (target <= written) taken = source;
    return taken;
}

}  // namespace

std::size_t LogFile::appendLog(std::string_view lines, uint32_t codePage) {
    // Appending only: what is in the file is never touched.
    const FileHandle file(CreateFileW(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 0;
    const std::optional<uint64_t> size = sizeOf(file.get());
    if (!size) return 0;
    const Shape shape = shapeOf(file.get(), *size);
    Text head;
    if (*size == 0) {
        const bool utf8 = shape.codePage == Utf8CodePage;
        head = (utf8 ? Text(Utf8Mark) : Text()) + Text(logHeader(utf8));
    } else if (!shape.endsLine) {
        head = "\r\n";  // a line cut short stays as it is, on a line of its own
    }
    std::size_t written = 0;
    if (!head.empty() && !writeAll(file.get(), head, written)) return 0;
    written = appendConverted(file.get(), lines, codePage, shape.codePage);
    // What the file is like now, for the next batch: a file that is not as
    // long then as this one leaves it, or one a write cut short, is looked
    // at anew.
    const std::optional<uint64_t> end = sizeOf(file.get());
    if (!end || written < lines.size()) {
        known_.reset();
    } else if (known_) {
        known_->size = *end;
        known_->shape.endsLine = lines.empty() ? shape.endsLine || !head.empty() : lines.back() == '\n';
    }
    return written;
}

uint32_t LogFile::newFileCodePage() const { return newCodePage_ == Utf8CodePage ? Utf8CodePage : ansiCodePage(); }

// A new or empty file is made in this run's encoding; another keeps its
// own.  A log that may be appended to but not read (a drop folder) is
// taken to be in this run's, ending at a line's end.
LogFile::Shape LogFile::shapeOf(HANDLE appending, uint64_t size) {
    BY_HANDLE_FILE_INFORMATION info = {};
    const uint64_t index = GetFileInformationByHandle(appending, &info)
                               ? (uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow)
                               : 0;
    Shape shape{newFileCodePage(), true};
    if (size > 0 && known_ && index && known_->fileIndex == index && size == known_->size) {
        shape = known_->shape;
    } else if (size > 0) {
        const FileHandle file = openToRead(path_);
        const std::optional<Text> start = file ? readAt(file.get(), 0, 3) : std::nullopt;
        const std::optional<Text> last = file ? readAt(file.get(), size - 1, 1) : std::nullopt;
        if (start && last) shape = {*start == Utf8Mark ? Utf8CodePage : ansiCodePage(), *last == "\n"};
    }
    known_ = Known{index, size, shape};
    return shape;
}

std::optional<Text> LogFile::logEnd(std::size_t most) {
    endCodePage_.reset();
    const std::optional<Opened> log = openIfThere(path_);
    if (!log || !log->file) return log ? std::optional(Text()) : std::nullopt;
    const std::size_t length = static_cast<std::size_t>(std::min<uint64_t>(most, log->size));
    const std::optional<Text> start = readAt(log->file.get(), 0, 3);
    const std::optional<Text> end = readAt(log->file.get(), log->size - length, length);
    if (!start || !end) return std::nullopt;
    if (log->size > 0) endCodePage_ = *start == Utf8Mark ? Utf8CodePage : ansiCodePage();
    return end;
}

Text LogFile::asInLog(std::string_view lines, uint32_t codePage) {
    return convertedRecords(lines, codePage, endCodePage_.value_or(newFileCodePage()));
}

// All or nothing: a write cut short is taken back, so that the side file
// only ever holds whole lines.
bool LogFile::appendSide(std::string_view lines, uint32_t codePage) {
    const FileHandle file(CreateFileW(sidePath_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    const std::optional<uint64_t> size = file ? sizeOf(file.get()) : std::nullopt;
    if (!size) return false;
    Text bytes;
    if (*size == 0) {
        bytes = sideFileFirstLine(codePage) + Text(lines);
    } else {
        const std::optional<Text> start = readAt(file.get(), 0, 64);
        if (!start) return false;
        const uint32_t sideCodePage = sideFileStart(*start, codePage).codePage;
        bytes = converted(lines, codePage, sideCodePage);
    }
    LARGE_INTEGER end = {};
    end.QuadPart = static_cast<LONGLONG>(*size);
    if (!SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN)) return false;
    std::size_t written = 0;
    if (writeAll(file.get(), bytes, written)) return true;
    SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN);
    SetEndOfFile(file.get());
    return false;
}

std::optional<Text> LogFile::readSide(uint64_t offset, std::size_t most) {
    const std::optional<Opened> side = openIfThere(sidePath_);
    if (!side) return std::nullopt;
    if (!side->file || side->size <= offset) return Text();
    std::optional<Text> bytes =
        readAt(side->file.get(), offset, static_cast<std::size_t>(std::min<uint64_t>(most, side->size - offset)));
    // Nothing read before the end is a failure, not the end.
    if (!bytes || bytes->empty()) return std::nullopt;
    return bytes;
}

bool LogFile::removeSide() {
    return DeleteFileW(sidePath_.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

// The rest is copied beside it first, a chunk at a time, then put in its
// place: the side file is whole at every moment.
bool LogFile::dropSidePrefix(uint64_t head, uint64_t offset) {
    const WidePath fresh = sidePath_ + L".new";
    bool copied = false;
    {
        const FileHandle file(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        const std::optional<Text> first = head ? readSide(0, static_cast<std::size_t>(head)) : Text();
        std::size_t written = 0;
        const bool begun = file && first && first->size() == head && writeAll(file.get(), *first, written);
        for (uint64_t at = offset; begun;) {
            const std::optional<Text> chunk = readSide(at, LogWriter::MergeChunk);
            if (!chunk || (!chunk->empty() && !writeAll(file.get(), *chunk, written))) break;
            if (chunk->empty()) {
                copied = true;
                break;
            }
            at += chunk->size();
        }
    }
    if (copied && MoveFileExW(fresh.c_str(), sidePath_.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    DeleteFileW(fresh.c_str());
    return false;
}

LocalTime localTimeNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}
