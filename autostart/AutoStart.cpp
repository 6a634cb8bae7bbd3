/*
 * Reads and writes this user's Run value through runKey, with the command text built and checked
 * by the AutoStartRules functions.
 */
#include "AutoStart.h"

#include <windows.h>

#include "../base/ExecutablePath.h"
#include "../base/WinHandles.h"
#include "../encoding/CodePages.h"
#include "AutoStartRules.h"

namespace {

constexpr char RunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Only a write creates the key, should it be missing.
RegistryKey runKey(REGSAM access) {
    // Queries open without creating, so merely checking never makes the key.
    return openRegistryKey(HKEY_CURRENT_USER, RunKey, access, access == KEY_SET_VALUE);
}

}  // namespace

bool autoStartEnabled() {
    const RegistryKey key = runKey(KEY_QUERY_VALUE);
    if (!key) return false;
    // This first query has no buffer and only learns the type and size; a value that is not a
    // string counts as not enabled.
    DWORD type = 0, size = 0;
    const Text name(RunValueName);
    if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // One byte more than size leaves a terminator even when the stored string has none; the resize
    // below then cuts at the first zero.
    Text value(size + 1, '\0');
    if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    value.resize(value.find('\0') == Text::npos ? size : value.find('\0'));
    return runCommandStarts(value, executablePath(), leadBytesOf(AnsiCodePage));
}

bool setAutoStart(bool enabled) {
    const RegistryKey key = runKey(KEY_SET_VALUE);
    if (!key) return false;
    const Text name(RunValueName);
    if (!enabled) {
        const LONG result = RegDeleteValueA(key.get(), name.c_str());
        // A value that is already absent counts as removed.
        return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
    }
    const Text command = runCommandFor(executablePath());
    // size + 1 stores the terminating zero along with the command.
    return RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                          static_cast<DWORD>(command.size() + 1)) == ERROR_SUCCESS;
}
