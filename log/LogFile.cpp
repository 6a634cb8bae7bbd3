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

}  // namespace

std::size_t LogFile::appendLog(std::string_view bytes) {
    // Appending only: what is in the file is never touched.
    const FileHandle file(CreateFileA(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 0;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.get(), &size)) return 0;
    const bool utf8 = fileIsUtf8(file.get(), static_cast<uint64_t>(size.QuadPart));
    std::size_t written = 0;
    if (size.QuadPart == 0) {
        const Text header = (utf8 ? Text(Utf8Mark) : Text()) + Text(logHeader(utf8));
        if (!writeAll(file.get(), header, written)) return 0;
    }
    if (utf8 != utf8Lines_) {
        written = appendConverted(file.get(), bytes);
    } else {
        writeAll(file.get(), bytes, written);
    }
    // A file that is shorter at the next batch than this one left it has
    // been made anew.
    LARGE_INTEGER end = {};
    if (known_ && GetFileSizeEx(file.get(), &end)) known_->size = static_cast<uint64_t>(end.QuadPart);
    return written;
}

// A new or empty file is made in this run's encoding; another keeps its own.
bool LogFile::fileIsUtf8(HANDLE appending, uint64_t size) {
    BY_HANDLE_FILE_INFORMATION info = {};
    const uint64_t index = GetFileInformationByHandle(appending, &info)
                               ? (uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow)
                               : 0;
    bool utf8 = utf8Lines_;
    if (size > 0 && known_ && index && known_->fileIndex == index && size >= known_->size) {
        utf8 = known_->utf8;
    } else if (size > 0) {
        const FileHandle file(CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        char start[3] = {};
        DWORD got = 0;
        if (!file || !ReadFile(file.get(), start, sizeof start, &got, nullptr)) return utf8Lines_;
        utf8 = std::string_view(start, got) == Utf8Mark;
    }
    known_ = Known{index, size, utf8};
    return utf8;
}

// Line by line, so that what a short write took is known in whole lines of
// the caller's.  (A line cut by a full disk is written again whole.)
std::size_t LogFile::appendConverted(HANDLE file, std::string_view lines) {
    Text converted;
    std::vector<std::pair<std::size_t, std::size_t>> ends;  // each line's end: in lines, in converted
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = std::min(lines.find('\n', at), lines.size() - 1) + 1;
        const std::string_view line = lines.substr(at, end - at);
        converted += utf8Lines_ ? ansiOf(utf16Of(line, Utf8CodePage)) : utf8Of(utf16Of(line, AnsiCodePage));
        ends.emplace_back(end, converted.size());
        at = end;
    }
    std::size_t written = 0;
    if (writeAll(file, converted, written)) return lines.size();
    std::size_t taken = 0;
    for (const auto& [source, target] : ends)
        if (target <= written) taken = source;
    return taken;
}

// All or nothing: a write cut short is taken back, so that the side file
// only ever holds whole lines.
bool LogFile::appendSide(std::string_view bytes) {
    const FileHandle file(CreateFileA(sidePath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER end = {};
    if (!file || !SetFilePointerEx(file.get(), {}, &end, FILE_END)) return false;
    std::size_t written = 0;
    if (writeAll(file.get(), bytes, written)) return true;
    SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN);
    SetEndOfFile(file.get());
    return false;
}

std::optional<Text> LogFile::readSide(uint64_t offset, std::size_t most) {
    const FileHandle file(CreateFileA(sidePath_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Text();
        return std::nullopt;
    }
    LARGE_INTEGER size = {}, at = {};
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!GetFileSizeEx(file.get(), &size)) return std::nullopt;
    if (static_cast<uint64_t>(size.QuadPart) <= offset) return Text();
    if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN)) return std::nullopt;
    Text bytes(static_cast<std::size_t>(std::min<uint64_t>(most, static_cast<uint64_t>(size.QuadPart) - offset)), '\0');
    DWORD got = 0;
    // Nothing read before the end is a failure, not the end.
    if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got == 0)
        return std::nullopt;
    bytes.resize(got);
    return bytes;
}

bool LogFile::removeSide() {
    return DeleteFileA(sidePath_.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

// The rest is copied beside it first, a chunk at a time, then put in its
// place: the side file is whole at every moment.
bool LogFile::dropSidePrefix(uint64_t offset) {
    const Text fresh = sidePath_ + ".new";
    bool copied = false;
    {
        const FileHandle file(CreateFileA(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        for (uint64_t at = offset; file;) {
            const std::optional<Text> chunk = readSide(at, LogWriter::MergeChunk);
            std::size_t written = 0;
            if (!chunk || (!chunk->empty() && !writeAll(file.get(), *chunk, written))) break;
            if (chunk->empty()) {
                copied = true;
                break;
            }
            at += chunk->size();
        }
    }
    if (copied && MoveFileExA(fresh.c_str(), sidePath_.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    DeleteFileA(fresh.c_str());
    return false;
}

LocalTime localTimeNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}
