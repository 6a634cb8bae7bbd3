/*
 * Checks how the allow-list setting is read in three layers. AllowList::parse reads addresses and
 * CIDR ranges split by commas or blanks, and refuses the whole value if any entry is bad.
 * mentionsAllow spots the key's word followed by an equals sign anywhere in the file's text.
 * allowSetting combines the read key, that mention and the count of keys into a list, an
 * allow-everyone list, or none. outputModeSetting's reading of the mode word is checked here too.
 */
#include <gtest/gtest.h>

#include "app/ScanOptions.h"
#include "net/AllowList.h"

namespace {

// Same packing as the adapter tests: the first octet goes in the top byte.
constexpr uint32_t ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a << 24 | b << 16 | c << 8 | d; }

TEST(AllowList, ParsesAddressesAndRanges) {
    struct Case {
        const char* value;
        std::vector<uint32_t> allowed, refused;
    };
    const Case cases[] = {
        {"192.168.1.23", {ip(192, 168, 1, 23)}, {ip(192, 168, 1, 24), ip(192, 168, 1, 22)}},
        {"192.168.1.0/24", {ip(192, 168, 1, 0), ip(192, 168, 1, 255)}, {ip(192, 168, 2, 1), ip(192, 168, 0, 255)}},
        // Host bits in a range are ignored: the network is what counts.
        {"10.1.2.3/8", {ip(10, 0, 0, 0), ip(10, 255, 255, 255)}, {ip(11, 0, 0, 0)}},
        {"0.0.0.0/0", {0, ip(255, 255, 255, 255), ip(192, 168, 1, 1)}, {}},
        {"192.168.1.7/32", {ip(192, 168, 1, 7)}, {ip(192, 168, 1, 6)}},
        {"172.16.0.0/12", {ip(172, 31, 255, 255)}, {ip(172, 32, 0, 0), ip(172, 15, 255, 255)}},
        // Separators: commas and/or spaces and tabs, repeated or around.
        {" 10.0.0.1 ,10.0.0.2,,\t10.0.0.3  10.0.0.4, ", {ip(10, 0, 0, 1), ip(10, 0, 0, 2), ip(10, 0, 0, 3), ip(10, 0, 0, 4)},
         {ip(10, 0, 0, 5)}},
        // Leading zeros are decimal, as the user reads them.
        {"192.168.001.010", {ip(192, 168, 1, 10)}, {ip(192, 168, 1, 8)}},
        {"127.0.0.2", {ip(127, 0, 0, 2)}, {ip(127, 0, 0, 3), ip(127, 0, 0, 1)}},
    };
    for (const Case& c : cases) {
        const auto list = AllowList::parse(c.value);
        // ASSERT ends the test before a refused parse is dereferenced, and the value is printed so
        // the bad row is known.
        ASSERT_TRUE(list) << c.value;
        EXPECT_FALSE(list->everyoneAllowed()) << c.value;
        for (const uint32_t a : c.allowed) EXPECT_TRUE(list->allows(a)) << c.value << " " << std::hex << a;
        for (const uint32_t a : c.refused) EXPECT_FALSE(list->allows(a)) << c.value << " " << std::hex << a;
    }
}

TEST(AllowList, ABlankValueAllowsEveryone) {
    // Empty, a lone space, and a tab with spaces are all blank values.
    for (const char* value : {"", " ", "\t  "}) {
        const auto list = AllowList::parse(value);
        ASSERT_TRUE(list) << '"' << value << '"';
        EXPECT_TRUE(list->everyoneAllowed());
        EXPECT_TRUE(list->allows(ip(8, 8, 8, 8)));
    }
}

TEST(AllowList, AnyInvalidEntryRefusesTheWholeList) {
    // Each string has one fault: an octet over 255, a prefix over 32, too few or too many parts,
    // an empty part, a sign, a leading zero in the prefix, a four-digit octet, a semicolon, only
    // separators, hex, or a full-width digit. Leading zeros in an octet pass, as the parse test
    // shows.
    for (const char* value :
         {"192.168.1.300", "10.0.0.0/33", "abc", "192.168.1.1, abc", "192.168.1", "192.168.1.1.1", "1.2.3.4/",
          "1.2.3.4/-1", "1.2.3.4/024", "1.2.3.0004", "1..2.3", ".1.2.3", "1.2.3.4.", "1.2.3.-4", "+1.2.3.4",
          "1.2.3.4/8/8", "192.168.1.1;10.0.0.1", ",", " , ,", "0x7f.0.0.1", "１.2.3.4"}) {
        EXPECT_FALSE(AllowList::parse(value)) << value;
    }
}

TEST(ScanOptionsRules, ModeIsCaseBlindAndTrimmed) {
    // The word is matched ignoring case and outer blanks.
    for (const char* value : {"type", "TYPE", " Type ", "\ttYpE"}) EXPECT_EQ(outputModeSetting(value), OutputMode::Characters) << value;
    for (const char* value : {"keys", " KEYS"}) EXPECT_EQ(outputModeSetting(value), OutputMode::Keys) << value;
    for (const char* value : {"paste", "Paste "}) EXPECT_EQ(outputModeSetting(value), OutputMode::Paste) << value;
    // Near misses fall back to Auto rather than failing: a plural, a prefix, an inner space, a
    // digit.
    for (const char* value : {"", "types", "typ", "t ype", "key", "0", "1"}) EXPECT_EQ(outputModeSetting(value), OutputMode::Auto) << value;
}

// A file that mentions an allow-list the program cannot read as the key
// Allow in [data] must keep strangers out, not let everyone in.
TEST(AllowMention, IsAllowFollowedByOptionalSpacesAndAnEqualsSign) {
    struct Case {
        const char* name;
        std::string_view text;
        bool mentioned;
    };
    // The mention check is looser than the profile reader. It ignores sections, comments and key
    // boundaries, so the word followed by blanks and an equals sign on the same line counts, the
    // full-width sign in either byte form included. A line break, or no sign at all, does not
    // count.
    const Case cases[] = {
        {"the default file", "[data]\r\nPortA=1223\r\nPortB=1224\r\nButton=0\r\nNumber=1", false},
        {"joined to the last line by echo >>", "[data]\r\nNumber=1Allow=192.168.1.23", true},
        {"a key of its own", "[data]\r\nAllow=192.168.1.23\r\n", true},
        {"any case, spaces before =", "[data]\r\nALLOW \t = 10.0.0.1", true},
        {"misspelt with the word intact", "[data]\r\nDisallow=10.0.0.1", true},
        {"the word inside a longer key", "[data]\r\nAllowIP = 10.0.0.1", true},
        {"a full-width equals sign", "[data]\r\nAllow\xA3\xBD" "10.0.0.1", true},
        {"a full-width equals sign saved as UTF-8", "[data]\r\nAllow\xEF\xBC\x9D" "10.0.0.1", true},
        {"UTF-8, spaces before it", "[data]\r\nallow \xEF\xBC\x9D 10.0.0.1", true},
        {"in another section", "[other]\r\nallow=10.0.0.1", true},
        {"a comment", ";Allow=192.168.1.23", true},
        {"only the word in a value", "Log=allow.csv", false},
        {"the word at the very end", "Log=x\r\nallow", false},
        {"a line break before the sign", "allow\r\n=1", false},
        {"the word in a value after a key", "Log=D:\\allowed\\scans.csv", false},
    };
    for (const Case& c : cases) EXPECT_EQ(mentionsAllow(c.text), c.mentioned) << c.name;
}

TEST(AllowSetting, TheKeyWhenReadElseNobodyWhenMentionedElseEveryone) {
    struct Case {
        const char* name;
        std::optional<Text> key;
        bool mentioned;
        std::size_t keys;
        std::optional<bool> restricted;  // none: nobody may connect
    };
    // No key and no mention allows everyone, and a single key gives its list, blank meaning
    // everyone. A mention without a readable key allows nobody, as do a key that fails to parse
    // and two keys, even when both hold the same list.
    const Case cases[] = {
        {"no key, no mention", std::nullopt, false, 0, false},
        {"no key, mentioned", std::nullopt, true, 0, std::nullopt},
        {"a valid key", Text("192.168.1.23"), true, 1, true},
        {"a blank key", Text(""), true, 1, false},
        {"a key with a typo", Text("192.168.1.300"), true, 1, std::nullopt},
        {"a blank key, then a list", Text(""), true, 2, std::nullopt},
        {"the same list twice", Text("192.168.1.23"), true, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto allow = allowSetting(c.key, c.mentioned, c.keys);
        // Presence is compared first, so the list is dereferenced only when both sides have one.
        EXPECT_EQ(allow.has_value(), c.restricted.has_value()) << c.name;
        if (allow && c.restricted) {
            EXPECT_EQ(!allow->everyoneAllowed(), *c.restricted) << c.name;
        }
    }
    // entries keeps each entry's text as written, split at the separators with the blanks around
    // them dropped.
    EXPECT_EQ(allowSetting(Text("10.0.0.1, 192.168.1.0/24"), true, 1)->entries(),
              (std::vector<std::string>{"10.0.0.1", "192.168.1.0/24"}));
}

}  // namespace
