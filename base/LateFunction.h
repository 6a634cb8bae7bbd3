#pragma once
// A function of a system library, found at its first use instead of being
// imported: the library is loaded only then (under Wine every library loaded
// with the executable delays the first show), and a function that an older
// Windows lacks is simply absent (false) instead of keeping the program from
// starting.  The library stays loaded for the rest of the process.
#include <windows.h>

template <typename Function>
class LateFunction {
public:
    LateFunction(const char* library, const char* name) {
        if (const HMODULE module = LoadLibraryA(library))
            function_ = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
    LateFunction(const LateFunction&) = delete;
    LateFunction& operator=(const LateFunction&) = delete;

    explicit operator bool() const { return function_ != nullptr; }
    template <typename... Args>
    auto operator()(Args... args) const {
        return function_(args...);
    }

private:
    Function function_ = nullptr;
};
