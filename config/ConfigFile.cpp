/*
 * Reads the settings file in the run directory and makes it once when absent. Each read builds the
 * path from the stored directory, and settingsText rereads up to 1 MiB of the file on every call,
 * since nothing but the directory is kept. A file whose encoding is not ANSI is parsed here by
 * iniValues; an ANSI one goes through GetPrivateProfileStringA. readConfigText yields UTF-8 and
 * readConfigPath UTF-16, both built on the same lookups.
 */
#include "ConfigFile.h"

#include <algorithm>
#include <vector>

#include "../base/ExecutablePath.h"
#include "../base/WinHandles.h"
#include "../encoding/CodePages.h"
#include "ConfigRules.h"

namespace {
// 260 is the value of MAX_PATH; executableDirectory drops any path of that length or more.
constexpr DWORD ModulePathSize = 260;
// Counts the terminating NUL, so a value keeps at most 10239 characters on either reading path.
constexpr DWORD ValueBufferSize = 10240;
// A settings file is a few lines; a larger one is read this far.
constexpr DWORD MaxFileText = 1 << 20;
// Returned for a key that is not there: no value of a text file holds it.
constexpr char Absent[] = "\x01";
}  // namespace

Text executableDirectory() {
    // A path that would not fit MAX_PATH counts as no path, as it always did.
    const Text path = executablePath();
    // A path of 260 characters or more is passed on as empty.
    return runDirectoryOf(path.size() < ModulePathSize ? std::string_view(path) : std::string_view(),
                          leadBytesOf(AnsiCodePage));
}

Text ConfigFile::configFilePath() const {
    return runDirectory_ + '\\' + Text(ConfigFileName);
}

// GetLastError is read only when the attributes call fails. So an existing name returns at once,
// and any other failure, such as access denied, also returns without writing. CREATE_ALWAYS, which
// would truncate, is therefore reached only for a name that was not found.
void ConfigFile::ensureConfigFile() {
    // Anything of that name, a directory included, counts as the file; and
    // only a file known to be absent is made, so nothing is ever overwritten.
    if (GetFileAttributesA(configFilePath().c_str()) != INVALID_FILE_ATTRIBUTES ||
        GetLastError() != ERROR_FILE_NOT_FOUND)
        return;
    FileHandle file(CreateFileA(configFilePath().c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    // A failed create or a short write is not reported; the handle closes when file leaves scope.
    if (!file) return;
    DWORD written = 0;
    WriteFile(file.get(), DefaultConfigContent.data(),
              static_cast<DWORD>(DefaultConfigContent.size()), &written, nullptr);
}

Text ConfigFile::readConfigValue(const char* section, const char* key) {
    const Text path = configFilePath();
    const Text trimmedPath(skipLeadingBlanks(path));
    const Text trimmedSection(skipLeadingBlanks(section));
    const Text trimmedKey(skipLeadingBlanks(key));
    // A section or key of blanks alone reads as an empty value, the same result as a missing key.
    if (trimmedPath.empty() || trimmedSection.empty() || trimmedKey.empty()) return {};
    // The first value wins when a key repeats. It is turned from UTF-8 into the ANSI code page and
    // cut to 10239 bytes, matching what the profile reader returns for an ANSI file.
    if (const SettingsText file = settingsText(); file.encoding != SettingsEncoding::Ansi) {
        const std::vector<Text> values = iniValues(file.text, trimmedSection, trimmedKey);
        if (values.empty()) return {};
        Text value = ansiOf(utf16Of(values.front(), Utf8CodePage));
        value.resize(std::min<std::size_t>(value.size(), ValueBufferSize - 1));  // as the reader's buffer holds
        return value;
    }
    Text buffer(ValueBufferSize, '\0');
    GetPrivateProfileStringA(trimmedSection.c_str(), trimmedKey.c_str(), "", buffer.data(),
                             ValueBufferSize, trimmedPath.c_str());
    // The profile reader writes the default "" for a missing key, so the cut at the first NUL
    // yields an empty value.
    buffer.resize(buffer.find('\0'));
    return buffer;
}

Text ConfigFile::readConfigText(const char* section, const char* key) {
    // For UTF-8 or UTF-16 files the stored UTF-8 comes back as is, with no length cap; for ANSI
    // files the capped ANSI value is converted to UTF-8.
    if (const SettingsText file = settingsText(); file.encoding != SettingsEncoding::Ansi) {
        const std::vector<Text> values = iniValues(file.text, skipLeadingBlanks(section), skipLeadingBlanks(key));
        return values.empty() ? Text() : values.front();
    }
    return utf8Of(utf16Of(readConfigValue(section, key), AnsiCodePage));
}

WidePath ConfigFile::readConfigPath(const char* section, const char* key) {
    return utf16Of(readConfigText(section, key), Utf8CodePage);
}

bool ConfigFile::hasConfigKey(const char* section, const char* key) {
    // Here section and key are passed untrimmed, unlike readConfigValue.
    if (const SettingsText file = settingsText(); file.encoding != SettingsEncoding::Ansi)
        return !iniValues(file.text, section, key).empty();
    // Two bytes hold one character, enough to tell the "\x01" default from any present value, an
    // empty one included.
    char value[2] = {};
    GetPrivateProfileStringA(section, key, Absent, value, sizeof value, configFilePath().c_str());
    return Text(value) != Absent;
}

std::size_t ConfigFile::configKeyCount(const char* section, const char* key) {
    // Counted from the parsed text whatever the encoding, ANSI files included.
    return iniValues(settingsText().text, section, key).size();
}

Text ConfigFile::configFileText() { return settingsText().text; }

SettingsText ConfigFile::settingsText() {
    // Opened with read and write sharing, so a file another process holds open is still read; a
    // missing or unreadable file gives an empty SettingsText.
    const FileHandle file(CreateFileA(configFilePath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !GetFileSizeEx(file.get(), &size)) return {};
    // A larger file is cut to its first 1 MiB; one ReadFile is issued, and bytes shrinks to what
    // it returned.
    Text bytes(static_cast<std::size_t>(std::min<LONGLONG>(size.QuadPart, MaxFileText)), '\0');
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) return {};
    bytes.resize(got);
    return settingsTextOf(bytes);
}
