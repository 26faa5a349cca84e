// Text terminal: 78 x 60 cells of 8 x 8 pixels over the framebuffer, fed one
// byte at a time (ISO 8859-1 plus HT, LF, FF and CR; no escape sequences).
#pragma once

#include <stdint.h>

#include "globals.h"

#define TERM_COLS 78
#define TERM_ROWS 60

#ifdef __cplusplus
extern "C" {
#endif

// Cursor, in cells from the top-left one; 0 <= x < 78 and 0 <= y < 60.
typedef struct terminalState {
  int x;
  int y;
} terminalState;

extern terminalState tState;

void initTerminal(void);
void processChar(uint8_t c);
void printC(int x, int y, uint8_t c, uint8_t* p);
void advanceCursor(void);
void moveCursorDown(void);
void resetTerminal(void);

#ifdef __cplusplus
}
#endif
