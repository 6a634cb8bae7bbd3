#pragma once
// The settings file as the program reads it: what start-up asks of it, and
// what the file on disk gives.
#include "../base/Text.h"

class SettingsSource {
public:
    virtual void ensureConfigFile() = 0;
    virtual Text readConfigValue(const char* section, const char* key) = 0;
    // Whether the key is in the section at all, blank or not.
    virtual bool hasConfigKey(const char* section, const char* key) = 0;
    // The file's text as it is, for what the keys alone cannot tell.
    virtual Text configFileText() = 0;
protected:
    ~SettingsSource() = default;
};
