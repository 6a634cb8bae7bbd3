#pragma once
// Whether another copy of the program runs, from what creating the named
// mutex told.  A copy that runs as administrator holds a mutex that a copy
// started normally may not open (integrity levels): the creation fails
// with "access denied", and that is another copy too, not none.  Free of
// the platform.
#include <cstdint>

enum class OtherCopy { None, Running, RunningElevated };

// created: a handle came back; lastError: the error code right after.
OtherCopy otherCopyOf(bool created, uint32_t lastError);
