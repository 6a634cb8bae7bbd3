// The entry point: start in order, run the message loop, release at the end.
#include <winsock2.h>
#include <windows.h>

#include "../autostart/AutoStartRules.h"
#include "../config/ConfigFile.h"
#include "../ui/HelpWindow.h"
#include "../ui/MainWindow.h"
#include "../ui/UiTexts.h"
#include "AppState.h"
#include "SingleInstance.h"

namespace {

// Windows Sockets for the whole process: the listeners and the address list.
// Should it fail, the listeners cannot open their ports and say so.
class ProcessSockets {
public:
    ProcessSockets() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~ProcessSockets() { WSACleanup(); }
    ProcessSockets(const ProcessSockets&) = delete;
    ProcessSockets& operator=(const ProcessSockets&) = delete;
};

// The settings may name the language, else it is that of the user's
// Windows; the file is read, never made, here.
Language interfaceLanguage(ConfigFile& config) {
    return languageFor(GetUserDefaultUILanguage(), config.readConfigValue("data", "Language"));
}

int runMessageLoop(MainWindow* mainWindow) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (mainWindow && mainWindow->preTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace

// The command line says only whether to start hidden in the notification area.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int) {
    // A second start brings the first copy back and ends, before anything
    // else: no window, no sockets, no settings file.
    const SingleInstance instance;
    if (instance.other() == OtherCopy::RunningElevated) {
        // Windows keeps this copy from reaching that one's window: the user is told.
        ConfigFile config(executableDirectory());
        const Language language = interfaceLanguage(config);
        MessageBoxW(nullptr, UiText(uiText(UiString::管理员运行框, language)).c_str(),
                    UiText(uiText(UiString::提示标题, language)).c_str(), MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    if (instance.other() == OtherCopy::Running) {
        instance.wakeTheOther(MainWindow::ClassName);
        return 0;
    }
    ProcessSockets sockets;
    ConfigFile config(executableDirectory());
    SetCurrentDirectoryA((config.runDirectory() + "\\").c_str());  // "C:" alone would not name the root
    AppState state;
    const WindowHandle helpOwner = createHiddenOwnerWindow();
    const auto mainWindow = MainWindow::create(state, config, helpOwner.get(), interfaceLanguage(config),
                                               startsInTray(arguments ? arguments : ""));
    if (!mainWindow) return 1;
    return runMessageLoop(mainWindow.get());
}
