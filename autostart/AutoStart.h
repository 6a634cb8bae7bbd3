#pragma once
// The "Run" value of the current user that starts this executable with
// Windows, hidden in the notification area.
#include "../base/Text.h"

// Whether the value exists and starts this executable.
bool autoStartEnabled();
// Writes or removes the value; true when the registry took it.
bool setAutoStart(bool enabled);
