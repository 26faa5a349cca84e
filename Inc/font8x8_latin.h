// The whole 8x8 glyph set: ASCII, C1 controls (declared only) and Latin-1.
#pragma once

#include "font8x8_basic.h"
#include "font8x8_control.h"
#include "font8x8_ext_latin.h"
