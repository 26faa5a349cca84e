// Glyphs of the codes 0x00-0x7F: 8 row bytes per glyph, row 0 at the top.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Writable: initTerminal mirrors every row in place once at start-up.
extern char font8x8_basic[128][8];

#ifdef __cplusplus
}
#endif
