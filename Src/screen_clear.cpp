// The clear of the framebuffer: only the bands the record says may hold
// something, and in each only as far as anything was drawn. Built for speed
// on the board: a form feed runs in the vertical blanking while the serial
// ring fills.
#include "video.h"

// The framebuffer seen as words, for the clear; may_alias because the same
// bytes are read and written as uint8_t everywhere else.
typedef uint32_t __attribute__((__may_alias__)) fbword_t;
#define BAND_WORDS      (VID_BAND_BYTES / 4)
#define BAND_HALF_WORDS (BAND_WORDS / 2)
static_assert(VID_BAND_BYTES % 8 == 0 && VID_ROWS % VID_BAND_ROWS == 0, "a band is whole words, in two equal halves");
static_assert(VID_BANDS > 32 && VID_BANDS <= 64, "two words of band bits, the second in part");
// How a band's leading bytes are zeroed, by how far anything was drawn:
// up to NARROW_CLEAR_BYTES column by column (eight byte stores each), up to
// ROW_CLEAR_BYTES row by row in word stores, beyond that the whole band.
// The word stores may run past the drawn bytes into the black tail.
#define NARROW_CLEAR_BYTES 4
#define ROW_CLEAR_BYTES    64

typedef uint32_t __attribute__((__may_alias__, __aligned__(1))) fbunaligned_t;

// Zeroes the first `words` words (1..16) of a row that need not be
// word-aligned: the core stores unaligned words to RAM.
static inline void clearRowWords(uint8_t* row, unsigned words) {
  volatile fbunaligned_t* p = (volatile fbunaligned_t*)row;
  switch (words) {
    case 16:
      p[15] = 0;
      [[fallthrough]];
    case 15:
      p[14] = 0;
      [[fallthrough]];
    case 14:
      p[13] = 0;
      [[fallthrough]];
    case 13:
      p[12] = 0;
      [[fallthrough]];
    case 12:
      p[11] = 0;
      [[fallthrough]];
    case 11:
      p[10] = 0;
      [[fallthrough]];
    case 10:
      p[9] = 0;
      [[fallthrough]];
    case 9:
      p[8] = 0;
      [[fallthrough]];
    case 8:
      p[7] = 0;
      [[fallthrough]];
    case 7:
      p[6] = 0;
      [[fallthrough]];
    case 6:
      p[5] = 0;
      [[fallthrough]];
    case 5:
      p[4] = 0;
      [[fallthrough]];
    case 4:
      p[3] = 0;
      [[fallthrough]];
    case 3:
      p[2] = 0;
      [[fallthrough]];
    case 2:
      p[1] = 0;
      [[fallthrough]];
    default:
      p[0] = 0;
  }
}
static_assert(ROW_CLEAR_BYTES <= 16 * 4 && ROW_CLEAR_BYTES < VID_ROW_BYTES, "the row clear stays in its row");

static void clearBand(unsigned band, unsigned endByte) {
  uint8_t* const start = (uint8_t*)fb + VID_BAND_BYTES * band;
  if (endByte <= NARROW_CLEAR_BYTES) {
    // volatile: not folded into memset calls, one per row.
    for (unsigned x = 0; x < endByte; x++) {
      volatile uint8_t* d = start + x;
      d[0 * VID_ROW_BYTES] = 0;
      d[1 * VID_ROW_BYTES] = 0;
      d[2 * VID_ROW_BYTES] = 0;
      d[3 * VID_ROW_BYTES] = 0;
      d[4 * VID_ROW_BYTES] = 0;
      d[5 * VID_ROW_BYTES] = 0;
      d[6 * VID_ROW_BYTES] = 0;
      d[7 * VID_ROW_BYTES] = 0;
    }
    return;
  }
  if (endByte <= ROW_CLEAR_BYTES) {
    const unsigned words = (endByte + 3u) / 4u;
    for (unsigned k = 0; k < VID_BAND_ROWS; k++) {
      clearRowWords(start + k * VID_ROW_BYTES, words);
    }
    return;
  }
  // 158 word stores in two unrolled passes, one cycle each. volatile keeps
  // the compiler from folding them into memset, whose loop is slower.
  volatile fbword_t* p = (volatile fbword_t*)start;
  for (unsigned pass = 0; pass < 2; pass++) {
#pragma GCC unroll 79
    for (unsigned i = 0; i < BAND_HALF_WORDS; i++) {
      p[i] = 0;
    }
    p += BAND_HALF_WORDS;
  }
}

static __attribute__((noinline)) void clearBands(uint32_t pending0, uint32_t pending1) {
  uint32_t pending[2] = {pending0, pending1};
  for (unsigned w = 0; w < 2; w++) {
    while (pending[w] != 0) {
      const unsigned band = 32u * w + (unsigned)__builtin_ctz(pending[w]);
      pending[w] &= pending[w] - 1u;
      clearBand(band, VID_ROW_BYTES - vidDrawn.blackTail[band]);
      vidDrawn.blackTail[band] = VID_ROW_BYTES;
    }
  }
}

void vidClearScreen(void) {
  // A form feed clears in the vertical blanking while the serial ring
  // fills, so only the bands that may hold something are zeroed, and in
  // each only as far as anything was drawn. A clear of a black screen
  // (form feeds in a row) returns at once.
  const uint32_t all1 = (1u << (VID_BANDS - 32u)) - 1u;
  const uint32_t pending0 = ~vidDrawn.blackBands[0];
  const uint32_t pending1 = ~vidDrawn.blackBands[1] & all1;
  if ((pending0 | pending1) == 0) {
    return;
  }
  vidDrawn.blackBands[0] = 0xFFFFFFFFu;
  vidDrawn.blackBands[1] = all1;
  clearBands(pending0, pending1);
}
