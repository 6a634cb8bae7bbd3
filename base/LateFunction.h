#pragma once
// A function of a system library that is loaded at the function's first use
// instead of with the executable, as the Microsoft linker's delay-load does.
// Under Wine every library loaded at start-up delays the first show, and the
// common controls and the shell are needed only later, if at all.  The
// library then stays loaded for the rest of the process: nothing that bound
// its functions may outlive it.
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
