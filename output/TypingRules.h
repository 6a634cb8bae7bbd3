#pragma once
// How a scan goes into its window: the "Mode", "KeyDelay", "TypeInto" and
// "Output" settings, and the programs whose windows are typed into by default.  A
// remote desktop without clipboard sharing pastes the remote clipboard, and
// a virtual machine's console reads scan codes and drops characters sent as
// themselves: there, each character is pressed as its key, at a pace.
// Free of the platform.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "../base/Text.h"
#include "OutputTemplate.h"

enum class OutputMode {
    Auto,        // no "Mode": pasted, but typed as keys into the programs below
    Paste,       // "Mode=paste": pasted everywhere
    Characters,  // "Mode=type": each character sent as itself
    Keys,        // "Mode=keys": each character as the key of the window's layout
};

struct TypingSettings {
    OutputMode mode = OutputMode::Auto;
    std::optional<uint32_t> keyDelayMs;  // "KeyDelay"
    std::vector<Text> typeInto;          // "TypeInto": more programs, by file name, in UTF-8
    ParsedTemplate output = defaultOutput();  // "Output": the shape a scan is sent in
    bool operator==(const TypingSettings&) const = default;
};

inline constexpr uint32_t MaxKeyDelayMs = 1000;
// The pace of a remote or virtual window when KeyDelay does not say: the
// one peers default to, and enough for a session over a slow line.
inline constexpr uint32_t RemoteKeyDelayMs = 10;

// "paste", "type" or "keys", in any case, spaces around it allowed; any
// other value, or none, is the default.
OutputMode outputModeSetting(std::string_view value);
// A number of milliseconds; past MaxKeyDelayMs it is that.  None when it is
// not a number.
std::optional<uint32_t> keyDelaySetting(std::string_view value);
// Program names separated by commas, without the spaces around them.
std::vector<Text> programNamesSetting(std::string_view value);

// The clients of remote desktops and virtual machines, by file name.
extern const std::string_view RemoteClients[];
// Whether the program (its file name in UTF-8, "mstsc.exe") is one of
// them, or one that TypeInto names; names compared without regard to the
// case of ASCII letters.
bool typedInto(std::string_view programName, const std::vector<Text>& typeInto);

struct HowTyped {
    OutputMode mode;  // Paste, Characters or Keys
    uint32_t keyDelayMs;
    bool operator==(const HowTyped&) const = default;
};
// How a scan goes into a window of this program.
HowTyped howTyped(const TypingSettings& settings, std::string_view programName);
