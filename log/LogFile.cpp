#include "LogFile.h"

#include <windows.h>

#include "../base/WinHandles.h"

namespace {

bool writeAll(HANDLE file, std::string_view bytes, std::size_t& written) {
    DWORD done = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    written = done;
    return ok && done == bytes.size();
}

}  // namespace

std::size_t LogFile::append(std::string_view bytes) {
    // Appending only: what is in the file is never touched.
    const FileHandle file(CreateFileA(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 0;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.get(), &size)) return 0;
    std::size_t written = 0;
    if (size.QuadPart == 0 && !writeAll(file.get(), LogHeader, written)) return 0;
    writeAll(file.get(), bytes, written);
    return written;
}

LocalTime localTimeNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}
