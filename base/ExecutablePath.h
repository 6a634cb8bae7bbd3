#pragma once
#include "Text.h"

// The executable's full path, from the module itself, however long.
Text executablePath();
