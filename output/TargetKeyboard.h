#pragma once
// What a scan's window is, for how it is typed into: the program it belongs
// to, and the keys of its keyboard layout.
#include <windows.h>

#include <optional>

#include "../base/Text.h"
#include "../base/WinHandles.h"
#include "KeySequence.h"

// The file name of a process's program ("mstsc.exe"), in UTF-8; the last
// one asked for is kept, with a handle that keeps its process id from
// being given to another program meanwhile.
class ProgramNames {
public:
    Text nameOf(DWORD processId);

private:
    DWORD processId_ = 0;
    KernelHandle process_;
    Text name_;
};

// The key that makes the character in the keyboard layout of the window's
// thread, with the scan code of that layout: the modifiers the layout
// names, or Shift the other way (Caps Lock is on), whichever really makes
// it.  None when neither does, or only as a dead key (which would wait
// for the next character and make another).
std::optional<KeyStroke> layoutKeyOf(HWND window, char16_t unit);
