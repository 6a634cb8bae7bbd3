#pragma once
// The settings file as the program reads it: what start-up asks of it, and
// what the file on disk gives.
#include <cstddef>

#include "../base/Text.h"

class SettingsSource {
public:
    virtual void ensureConfigFile() = 0;
    // The value in the ANSI code page, whatever the file's own encoding.
    virtual Text readConfigValue(const char* section, const char* key) = 0;
    // A value in UTF-8, in every character the file gives it: program
    // names, templates, and what a file's path is made of.
    virtual Text readConfigText(const char* section, const char* key) = 0;
    // A value that names a file, in every character the file gives it.
    virtual WidePath readConfigPath(const char* section, const char* key) = 0;
    // Whether the key is in the section at all, blank or not.
    virtual bool hasConfigKey(const char* section, const char* key) = 0;
    // How many times the key is in the section: the system's reader sees
    // only the first.
    virtual std::size_t configKeyCount(const char* section, const char* key) = 0;
    // The file's text in the ANSI code page as it is, or in UTF-8 when the
    // file is Unicode, for what the keys alone cannot tell.
    virtual Text configFileText() = 0;
protected:
    ~SettingsSource() = default;
};
