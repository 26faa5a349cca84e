// Glyphs of the C1 control codes 0x80-0x9F. Part of the font's header set;
// the terminal draws nothing for these codes, so the program defines no table
// behind this declaration and nothing may refer to it.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

extern char font8x8_control[32][8];

#ifdef __cplusplus
}
#endif
