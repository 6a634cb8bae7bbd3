/*
 * Copies the [data] settings into the main window's controls and into state.options, then clears
 * the suppression windows and, when a list function is given, shows the host's first address.
 * Every setting is read through SettingsSource, after ensureConfigFile, so the order of the reads
 * below does not matter to each other.
 */
#include "StartupInit.h"

#include "../base/TextRules.h"

void initialiseOnStart(AppState& state, StartupControls& controls, SettingsSource& settings,
                       const std::function<TextArray()>& localAddressList) {
    settings.ensureConfigFile();
    controls.setPortAText(settings.readConfigValue("data", "PortA"));
    controls.setPortBText(settings.readConfigValue("data", "PortB"));
    controls.setRepeatCountText(settings.readConfigValue("data", "Number"));
    // Only a lone "0" selects Enter; anything else, empty included, selects Tab.
    if (settings.readConfigValue("data", "Button") == "0")
        controls.checkEnter();
    else
        controls.checkTab();
    // Whether the key is there is asked apart from its value, because a missing key and a blank
    // one differ: blank lets everyone in, while missing leaves it to whether the file mentions an
    // allow-list at all.
    const std::optional<Text> allow =
        settings.hasConfigKey("data", "Allow") ? std::optional(settings.readConfigValue("data", "Allow")) : std::nullopt;
    state.options.allow =
        allowSetting(allow, mentionsAllow(settings.configFileText()), settings.configKeyCount("data", "Allow"));
    state.options.logName = WidePath(trimSpaces(settings.readConfigPath("data", "Log")));
    state.options.typing = {outputModeSetting(settings.readConfigValue("data", "Mode")),
                            keyDelaySetting(settings.readConfigValue("data", "KeyDelay")),
                            programNamesSetting(settings.readConfigText("data", "TypeInto"))};
    // A blank Output is no template, as a blank Encoding is no encoding.
    if (const Text output = settings.readConfigText("data", "Output"); !output.empty())
        state.options.typing.output = parseOutputTemplate(output);
    state.options.groupSeparator = settings.hasConfigKey("data", "GS")
                                       ? std::optional(settings.readConfigText("data", "GS"))
                                       : std::nullopt;
    const Text frame = settings.readConfigValue("data", "Frame");
    state.options.frameStx = frameIsStx(frame);
    // STX framing is a kind of line framing, so it also turns frameLines on: "stx" sets both
    // flags, "line" sets only frameLines, anything else neither.
    state.options.frameLines = frameIsLines(frame) || state.options.frameStx;
    state.options.httpPort = httpPortSetting(settings.readConfigValue("data", "HttpPort"));
    state.options.readers = readersSetting(settings.readConfigValue("data", "Connect"));
    state.options.encoding = encodingSetting(settings.readConfigValue("data", "Encoding"));
    // No window from before survives initialisation, so each address's next arrival is admitted.
    state.suppression.clear();
    // Without a list function the addresses and the caption stay as they are, for the caller to
    // fill once known.
    if (!localAddressList) return;
    state.localAddresses = localAddressList();
    controls.setAddressCaption(state.localAddresses.empty() ? Text() : state.localAddresses.front());
}
