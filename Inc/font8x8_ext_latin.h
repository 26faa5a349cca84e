// Glyphs of the codes 0xA0-0xFF (upper half of ISO 8859-1): entry c - 0xA0.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Writable: initTerminal mirrors every row in place once at start-up.
extern char font8x8_ext_latin[96][8];

#ifdef __cplusplus
}
#endif
