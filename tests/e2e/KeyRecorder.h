#pragma once
// The recording window's program (tests/helpers/key_recorder.cpp), started
// from the test's folder under its own name, and what it has recorded: a
// target in another process, as the program's targets are.
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/ProgramDriver.h"

class KeyRecorder {
public:
    struct Key {
        UINT vk, scanCode;
        DWORD time;  // the message's
    };

    explicit KeyRecorder(const char* exe) : log_(folder_.file("keys.txt")) {
        std::string commandLine = "\"" + binDirectory() + "\\" + exe + "\" " + log_;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &started))
            return;
        process_.reset(started.hProcess);
        KernelHandle thread(started.hThread);
        waitUntil([&] { return readFile(log_).starts_with("ready "); });
        std::istringstream ready(readFile(log_).substr(6));
        uintptr_t handle = 0;
        ready >> handle;
        window_ = reinterpret_cast<HWND>(handle);
    }
    ~KeyRecorder() {
        if (!process_) return;
        TerminateProcess(process_.get(), 0);
        WaitForSingleObject(process_.get(), 10000);
    }
    KeyRecorder(const KeyRecorder&) = delete;
    KeyRecorder& operator=(const KeyRecorder&) = delete;

    // In front, and held there a while: no window manager decides for it.
    bool takeFocus() const {
        return window_ && waitUntilHeld([&] { return GetForegroundWindow() == window_; },
                                        [&] { SetForegroundWindow(window_); });
    }
    std::string log() const { return readFile(log_); }
    std::vector<Key> downs() const { return keys("down"); }
    // Each key as "+VK" when it went down and "-VK" when it came up, in the
    // order the window got them.
    std::string strokes() const {
        std::string found;
        for (const auto& [word, rest] : lines()) {
            if (word != "down" && word != "up") continue;
            std::istringstream key(rest);
            UINT vk = 0;
            key >> vk;
            found += (found.empty() ? "" : " ") + std::string(word == "down" ? "+" : "-") + std::to_string(vk);
        }
        return found;
    }
    // The characters it got, and "[REMOTE]" where a paste gave it the
    // remote session's clipboard.
    std::string text() const {
        std::string typed;
        for (const auto& [word, rest] : lines()) {
            std::istringstream value(rest);
            if (word == "char") {
                unsigned code = 0;
                value >> code;
                typed += static_cast<char>(code);
            } else if (word == "paste") {
                std::string from;
                value >> from;
                typed += "[" + from + "]";
            }
        }
        return typed;
    }

private:
    // Each line as its first word and the rest.
    std::vector<std::pair<std::string, std::string>> lines() const {
        std::vector<std::pair<std::string, std::string>> found;
        std::istringstream file(readFile(log_));
        for (std::string word; file >> word;) {
            std::string rest;
            std::getline(file, rest);
            found.emplace_back(word, rest);
        }
        return found;
    }
    std::vector<Key> keys(const char* kind) const {
        std::vector<Key> found;
        for (const auto& [word, rest] : lines()) {
            if (word != kind) continue;
            std::istringstream value(rest);
            Key key{};
            value >> key.vk >> key.scanCode >> key.time;
            found.push_back(key);
        }
        return found;
    }

    TempFolder folder_;
    std::string log_;
    KernelHandle process_;
    HWND window_ = nullptr;
};
