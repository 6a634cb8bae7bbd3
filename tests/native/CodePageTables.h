#pragma once
// The lead bytes of the code pages the rules are tried on, as Windows has
// them (the core's tests check these against the system under Wine).
#include "base/TextRules.h"

struct CodePageTable {
    unsigned codePage;
    LeadBytes lead;
};

inline const LeadBytes Gbk936 = LeadBytes::range(0x81, 0xFE);
inline const LeadBytes Big5950 = LeadBytes::range(0x81, 0xFE);
inline const LeadBytes Western1252;

inline const CodePageTable CodePageTables[] = {{936, Gbk936}, {950, Big5950}, {1252, Western1252}};

inline const LeadBytes& leadBytesFor(unsigned codePage) {
    for (const CodePageTable& table : CodePageTables)
        if (table.codePage == codePage) return table.lead;
    return Western1252;
}
