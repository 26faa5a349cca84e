// Character interpreter and cursor. A cell is one framebuffer byte wide and
// eight rows high, so a glyph in framebuffer bit order is drawn by eight byte
// stores; there is no scrolling and no character buffer behind the screen.
#include "terminal.h"

#include <string.h>

#include "font8x8_latin.h"
#include "video.h"

terminalState tState = {0, 0};

// The published tables keep the leftmost pixel in bit 0, the SPI sends bit 7
// first: mirror every row once. Running this twice restores the published
// order, so it must run exactly once per reset.
static void mirrorRows(char (*table)[8], int glyphs) {
  for (int i = 0; i < glyphs; i++) {
    for (int j = 0; j < 8; j++) {
      uint8_t c_in = (uint8_t)table[i][j];
      uint8_t c_out = 0;
      for (int k = 0; k < 8; k++) {
        if (c_in & (1u << k)) {
          c_out |= (uint8_t)(1u << (7 - k));
        }
      }
      table[i][j] = (char)c_out;
    }
  }
}

void initTerminal(void) {
  mirrorRows(font8x8_basic, 128);
  mirrorRows(font8x8_ext_latin, 96);
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a glyph's rows are taken from words, first row lowest");

// Stored, not OR-ed: the glyph replaces all eight rows of the cell. The
// glyph is read as two words (the core reads unaligned words too) and the
// rows of a band lie 79 bytes apart: eight byte stores at constant offsets.
static inline void drawCell(int x, int y, const uint8_t* p) {
  uint32_t top, bottom;
  memcpy(&top, p, 4);
  memcpy(&bottom, p + 4, 4);
  uint8_t* d = (uint8_t*)fb + VID_BAND_BYTES * y + x;
  d[0 * VID_ROW_BYTES] = (uint8_t)top;
  d[1 * VID_ROW_BYTES] = (uint8_t)(top >> 8);
  d[2 * VID_ROW_BYTES] = (uint8_t)(top >> 16);
  d[3 * VID_ROW_BYTES] = (uint8_t)(top >> 24);
  d[4 * VID_ROW_BYTES] = (uint8_t)bottom;
  d[5 * VID_ROW_BYTES] = (uint8_t)(bottom >> 8);
  d[6 * VID_ROW_BYTES] = (uint8_t)(bottom >> 16);
  d[7 * VID_ROW_BYTES] = (uint8_t)(bottom >> 24);
  vidMarkDrawn((unsigned)y, (unsigned)x + 1u);
}

void printC(int x, int y, uint8_t c, uint8_t* p) {
  (void)c;
  drawCell(x, y, p);
}

static inline void advance(void) {
  int x = tState.x + 1;
  if (x >= TERM_COLS) {
    x = 0;
    int y = tState.y + 1;
    tState.y = y >= TERM_ROWS ? 0 : y;
  }
  tState.x = x;
}

typedef uint32_t __attribute__((__may_alias__, __aligned__(1))) cellword_t;

// A tab that runs past the row's end: four spaces, cell by cell.
static __attribute__((noinline)) void tabAcrossRowEnd(void) {
  for (int i = 0; i < 4; i++) {
    drawCell(tState.x, tState.y, (const uint8_t*)font8x8_basic[0x20]);
    advance();
  }
}

// Four blank cells from the cursor, and the cursor moved on, exactly as four
// spaces would (the space glyph is blank). Within a row: one unaligned word
// store of zero per pixel row, which the core allows in RAM.
static inline void tab(void) {
  const int x = tState.x;
  const int y = tState.y;
  if (x + 4 > TERM_COLS) {
    tabAcrossRowEnd();
    return;
  }
  uint8_t* d = (uint8_t*)fb + VID_BAND_BYTES * y + x;
  *(cellword_t*)(d + 0 * VID_ROW_BYTES) = 0;
  *(cellword_t*)(d + 1 * VID_ROW_BYTES) = 0;
  *(cellword_t*)(d + 2 * VID_ROW_BYTES) = 0;
  *(cellword_t*)(d + 3 * VID_ROW_BYTES) = 0;
  *(cellword_t*)(d + 4 * VID_ROW_BYTES) = 0;
  *(cellword_t*)(d + 5 * VID_ROW_BYTES) = 0;
  *(cellword_t*)(d + 6 * VID_ROW_BYTES) = 0;
  *(cellword_t*)(d + 7 * VID_ROW_BYTES) = 0;
  // Blanks light nothing: the record need not hear of them.
  // The fourth cell may be the row's last: the cursor wraps as after it.
  tState.x = x + 3;
  advance();
}

void advanceCursor(void) { advance(); }

void moveCursorDown(void) {
  tState.y = tState.y + 1;
  if (tState.y >= TERM_ROWS) {
    tState.y = 0;
  }
}

void resetTerminal(void) {
  tState.x = 0;
  tState.y = 0;
}

void processChar(uint8_t c) {
  const uint8_t* glyph;
  if (c >= 0x20 && c <= 0x7F) {
    glyph = (const uint8_t*)font8x8_basic[c];
  } else if (c >= 0xA0) {
    glyph = (const uint8_t*)font8x8_ext_latin[c - 0xA0];
  } else {
    switch (c) {
      case 0x09:  // HT: four blanks, wrapping like text; no tab stops
        tab();
        break;
      case 0x0A:  // LF: next row, same column
        moveCursorDown();
        break;
      case 0x0C:  // FF: all black, border included, cursor home
        vidClearScreen();
        resetTerminal();
        break;
      case 0x0D:  // CR: start of the next row (includes the line feed)
        tState.x = 0;
        moveCursorDown();
        break;
      default:  // the other C0 codes and the C1 controls 0x80-0x9F: no effect
        break;
    }
    return;
  }
  drawCell(tState.x, tState.y, glyph);
  advance();
}
