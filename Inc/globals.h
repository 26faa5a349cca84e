// Types shared by every module of the program.
#pragma once

#include <stdint.h>

// The one-byte truth type is the language's own bool (true = 1, false = 0);
// C++ reserves the name, so it cannot be typedef'd to uint8_t here.
static_assert(sizeof(bool) == 1, "bool must be one byte");
