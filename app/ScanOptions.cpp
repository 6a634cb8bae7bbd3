#include "ScanOptions.h"

#include "../base/TextRules.h"

bool modeTypesScans(std::string_view value) { return equalsIgnoringCase(trimSpaces(value), "type"); }
