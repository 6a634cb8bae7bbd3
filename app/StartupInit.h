#pragma once
#include <functional>
#include <string_view>

#include "../config/SettingsSource.h"
#include "AppState.h"

// What start-up initialisation writes on the main window.
class StartupControls {
public:
    virtual void setPortAText(const Text&) = 0;         // 编辑框端口A
    virtual void setPortBText(const Text&) = 0;         // 编辑框端口B
    virtual void setRepeatCountText(const Text&) = 0;   // 编辑框按键次数
    virtual void checkEnter() = 0;                      // 单选框E
    virtual void checkTab() = 0;                        // 单选框T
    // 标签IP: the host's first address; empty when it has none, which the
    // window tells in words.
    virtual void setAddressCaption(const Text&) = 0;
protected:
    ~StartupControls() = default;
};

// The main window's created event: settings into the controls, the scan path
// armed, and the first local address shown, when a list is given (else the
// caller shows it once known).
void initialiseOnStart(AppState& state, StartupControls& controls, SettingsSource& settings,
                       const std::function<TextArray()>& localAddressList);
