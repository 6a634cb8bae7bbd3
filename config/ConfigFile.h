#pragma once
// The settings file "WLconfig.ini" beside the executable: created once with
// the defaults when nothing of that name exists, otherwise only read.  A
// file in the ANSI code page is read by the system's profile reader, as it
// always was; one in UTF-8 or UTF-16 by the same rules here.
#include "../base/Text.h"
#include "SettingsSource.h"
#include "SettingsText.h"

// The executable's directory, from the module's own path.
Text executableDirectory();

class ConfigFile final : public SettingsSource {
public:
    explicit ConfigFile(Text runDirectory) : runDirectory_(std::move(runDirectory)) {}

    const Text& runDirectory() const { return runDirectory_; }
    Text configFilePath() const;
    void ensureConfigFile() override;
    Text readConfigValue(const char* section, const char* key) override;
    Text readConfigText(const char* section, const char* key) override;
    WidePath readConfigPath(const char* section, const char* key) override;
    bool hasConfigKey(const char* section, const char* key) override;
    std::size_t configKeyCount(const char* section, const char* key) override;
    Text configFileText() override;

private:
    SettingsText settingsText();

    Text runDirectory_;
};
