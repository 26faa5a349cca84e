// Character interpreter and cursor. A cell is one framebuffer byte wide and
// eight rows high, so a glyph in framebuffer bit order is drawn by eight byte
// stores; there is no scrolling and no character buffer behind the screen.
#include "terminal.h"

#include "font8x8_latin.h"
#include "video.h"

terminalState tState = {0, 0};

// The published tables keep the leftmost pixel in bit 0, the SPI sends bit 7
// first: mirror every row once. Running this twice restores the published
// order, so it must run exactly once per reset.
static void mirrorRows(char (*table)[8], int glyphs)
{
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

void initTerminal(void)
{
    mirrorRows(font8x8_basic, 128);
    mirrorRows(font8x8_ext_latin, 96);
}

void printC(int x, int y, uint8_t c, uint8_t *p)
{
    (void)c;
    // Stored, not OR-ed: the glyph replaces all eight rows of the cell.
    uint8_t *start_address = &fb[0][0] + 8 * VID_ROW_BYTES * y + x;
    for (int i = 0; i < 8; i++) {
        start_address[VID_ROW_BYTES * i] = p[i];
    }
}

void advanceCursor(void)
{
    tState.x = tState.x + 1;
    if (tState.x >= TERM_COLS) {
        tState.x = 0;
        tState.y = tState.y + 1;
        if (tState.y >= TERM_ROWS) {
            tState.y = 0;
        }
    }
}

void moveCursorDown(void)
{
    tState.y = tState.y + 1;
    if (tState.y >= TERM_ROWS) {
        tState.y = 0;
    }
}

void resetTerminal(void)
{
    tState.x = 0;
    tState.y = 0;
}

void processChar(uint8_t c)
{
    if (c >= 0x20 && c <= 0x7F) {
        printC(tState.x, tState.y, c, (uint8_t *)font8x8_basic[c]);
        advanceCursor();
    } else if (c >= 0xA0) {
        printC(tState.x, tState.y, c, (uint8_t *)font8x8_ext_latin[c - 0xA0]);
        advanceCursor();
    } else if (c >= 0x20) {
        // C1 controls 0x80-0x9F: no glyph, no effect.
    } else {
        switch (c) {
        case 0x09:  // HT: four blanks, wrapping like text; no tab stops
            for (int i = 0; i < 4; i++) {
                printC(tState.x, tState.y, ' ', (uint8_t *)font8x8_basic[0x20]);
                advanceCursor();
            }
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
        default:
            break;
        }
    }
}
