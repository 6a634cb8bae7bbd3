#pragma once
// Codes between their code page and Unicode, as the system converts them;
// UTF-8 by the program's own rules (Utf8.h), the same on every Windows.
#include <cstdint>
#include <string>
#include <string_view>

#include "../base/Text.h"
#include "../base/TextRules.h"
#include "CodeEncoding.h"

// The bytes as UTF-16.  An invalid sequence becomes a replacement
// character, never a cut; a code page that the system lacks reads as the
// ANSI code page.
std::wstring utf16Of(std::string_view bytes, uint32_t codePage);
// UTF-16 in the ANSI code page; what it cannot hold becomes "?".
Text ansiOf(std::wstring_view text);
// UTF-16 as UTF-8.
Text utf8Of(std::wstring_view text);
// UTF-16 in the given code page (UTF-8, the ANSI one, or another the
// system has); what it cannot hold becomes "?".
Text textIn(std::wstring_view text, uint32_t codePage);
// Whether the system can read this code page (0 is the ANSI one).
bool codePageInstalled(uint32_t codePage);
// The lead bytes of a code page as the system knows them (0: the ANSI one);
// none for UTF-8.  A code page the system lacks reads as the ANSI one.
LeadBytes leadBytesOf(uint32_t codePage);
// Its lead bytes and its "…".
CodePageFacts codePageFactsOf(uint32_t codePage);
