// The framebuffer and its drawing primitives, with the record of what they
// have drawn since the last clear, so that a clear costs what is on the
// screen: a form feed runs in the vertical blanking while the ring fills.
#include "video.h"

// Word-aligned for the clear's word stores.
alignas(4) uint8_t fb[VID_ROWS][VID_ROW_BYTES];
vidDrawnRecord vidDrawn;

void vidMarkAllDrawn(void) {
  for (unsigned w = 0; w < 2; w++) {
    vidDrawn.blackBands[w] = 0;
  }
  for (unsigned b = 0; b < VID_BANDS; b++) {
    vidDrawn.blackTail[b] = 0;
  }
}

// The pixel store itself, without the record: the frame and the grid note
// their bands once. Kept out of line: drawing them on the 4 MHz reset clock,
// a call per pixel, sets when the first picture comes (about 0.45 s).
static __attribute__((noinline)) void storePix(uint16_t x, uint16_t y, int val) {
  // 624, not 632: byte 78 of a row is never lit.
  if (x >= VID_DRAW_WIDTH || y >= VID_ROWS) {
    return;
  }
  uint8_t mask = (uint8_t)(1u << (7u - (x % 8u)));
  if (val != 0) {
    fb[y][x / 8u] |= mask;
  } else {
    fb[y][x / 8u] &= (uint8_t)~mask;
  }
}

void setPix(uint16_t x, uint16_t y, int val) {
  storePix(x, y, val);
  if (val != 0 && x < VID_DRAW_WIDTH && y < VID_ROWS) {
    vidMarkDrawn(y / VID_BAND_ROWS, x / 8u + 1u);
  }
}

// Both patterns reach the last drawable byte in every band.
static void markAllBandsDrawnToTheEdge(void) {
  for (unsigned b = 0; b < VID_BANDS; b++) {
    vidMarkDrawn(b, VID_DRAW_WIDTH / 8u);
  }
}

void vidDrawFrame(void) {
  markAllBandsDrawnToTheEdge();
  for (int x = 0; x < VID_DRAW_WIDTH; x += VID_DRAW_WIDTH - 1) {
    for (int y = 0; y < VID_ROWS; y++) {
      storePix((uint16_t)x, (uint16_t)y, 1);
    }
  }
  for (int y = 0; y < VID_ROWS; y += VID_ROWS - 1) {
    for (int x = 0; x < VID_DRAW_WIDTH; x++) {
      storePix((uint16_t)x, (uint16_t)y, 1);
    }
  }
}

void vidDrawGrid(void) {
  markAllBandsDrawnToTheEdge();
  for (int x = 0; x < VID_DRAW_WIDTH; x += 16) {
    for (int y = 0; y < VID_ROWS; y++) {
      storePix((uint16_t)x, (uint16_t)y, 1);
    }
  }
  for (int y = 0; y < VID_ROWS; y += 16) {
    for (int x = 0; x < VID_DRAW_WIDTH; x++) {
      storePix((uint16_t)x, (uint16_t)y, 1);
    }
  }
}
