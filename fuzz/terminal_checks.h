// What must hold after every byte the terminal is handed, shared by the two
// terminal targets. The checks abort with a message when they fail:
//   - the reader delivers exactly the bytes sent, in order, and its state
//     matches the count of bytes taken so far;
//   - the cursor stays inside the 78 x 60 grid and lands where the byte
//     sends it;
//   - the cells the byte draws hold the right glyph, FF leaves the whole
//     framebuffer black, and byte 78 of every row stays dark;
//   - the scan-out row pointers and the CMOS reader are left alone.
// After every burst the whole framebuffer is compared with the expected
// screen, which catches a store into any cell the byte should not touch, and
// the glyph tables and the CMOS ring are checked unchanged.
// Stores outside fb land in ASan's red zones around the global.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "font8x8_basic.h"
#include "font8x8_ext_latin.h"
#include "serial.h"
#include "terminal.h"
#include "video.h"

namespace fuzzcheck {

[[noreturn]] __attribute__((format(printf, 1, 2))) inline void violation(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::fputs("terminal fuzz: ", stderr);
  std::vfprintf(stderr, fmt, args);
  std::fputc('\n', stderr);
  va_end(args);
  std::abort();
}

using Glyph = uint8_t[8];
constexpr int kCols = TERM_COLS, kRows = TERM_ROWS;
constexpr int kRing = SERIAL_BUFFER_RX_SIZE;
// Burst sizes, in turn: full frames' worth, single bytes and odd lengths, so
// that the reader's wrap falls at every position of a burst.
constexpr size_t kBursts[] = {200, 1, 63, 200, 7, 128, 199, 2};
constexpr size_t burstSize(size_t burst) { return kBursts[burst % (sizeof kBursts / sizeof kBursts[0])]; }

// One fuzz input through a harness: its bytes arrive in bursts, and after
// each burst the harness drains the ring and checks what the terminal did.
template <class Harness>
void feedInBursts(Harness& harness, const uint8_t* data, size_t size) {
  harness.startInput();
  size_t done = 0;
  for (size_t burst = 0; done < size; burst++) {
    const size_t n = std::min(burstSize(burst), size - done);
    harness.receive(data + done, n);
    harness.drain(data + done, n);
    done += n;
  }
}

// The screen the terminal must leave, kept from the converted glyph tables
// as they stood after start-up.
struct ExpectedScreen {
  uint8_t fb[VID_ROWS][VID_ROW_BYTES];
  int x = 0, y = 0;
  int touched[4][2];  // cells drawn by the last byte
  int touchedCount = 0;
  bool cleared = false;  // the last byte was FF

  void draw(const Glyph& g) {
    for (int i = 0; i < 8; i++) fb[8 * y + i][x] = g[i];
    touched[touchedCount][0] = x;
    touched[touchedCount][1] = y;
    touchedCount++;
    if (++x == kCols) {
      x = 0;
      y = (y + 1) % kRows;
    }
  }
  void apply(uint8_t c, const Glyph* basic, const Glyph* latin) {
    touchedCount = 0;
    cleared = false;
    if (c >= 0x20 && c <= 0x7F) {
      draw(basic[c]);
    } else if (c >= 0xA0) {
      draw(latin[c - 0xA0]);
    } else if (c == '\t') {
      for (int i = 0; i < 4; i++) draw(basic[0x20]);
    } else if (c == '\n') {
      y = (y + 1) % kRows;
    } else if (c == '\f') {
      std::memset(fb, 0, sizeof fb);
      x = y = 0;
      cleared = true;
    } else if (c == '\r') {
      x = 0;
      y = (y + 1) % kRows;
    }
  }
};

// The terminal's side: the screen, the cursor, the tables, the USB reader.
class TerminalChecker {
 public:
  // After the firmware's start-up steps: what stands then is what every
  // input starts from.
  void captureStartUp() {
    std::memcpy(testPattern_, fb, sizeof fb);
    std::memcpy(basic_, font8x8_basic, sizeof basic_);
    std::memcpy(latin_, font8x8_ext_latin, sizeof latin_);
    cmosReader_ = serialdmaCMOS;
  }

  // The test pattern on the screen, the cursor home; the caller resets the ring.
  void startInput() {
    std::memcpy(fb, testPattern_, sizeof fb);
    vidMarkAllDrawn();  // written behind the drawing primitives' back
    resetTerminal();
    std::memcpy(want_.fb, fb, sizeof fb);
    want_.x = want_.y = 0;
    delivered_ = 0;
  }

  // The reader gave `c` where the line sent `sent`; hands it to the terminal.
  void deliver(uint8_t c, uint8_t sent, const DMA_HandleTypeDef* channel) {
    if (c != sent)
      violation("byte %zu of the stream: the reader delivered 0x%02X, the line sent 0x%02X", delivered_, c, sent);
    delivered_++;
    checkReader(channel);
    processChar(c);
    want_.apply(c, basic_, latin_);
    checkAfterByte(c);
  }

  void checkScreen() const {
    if (std::memcmp(fb, want_.fb, sizeof fb) != 0)
      for (int r = 0; r < VID_ROWS; r++)
        for (int b = 0; b < VID_ROW_BYTES; b++)
          if (fb[r][b] != want_.fb[r][b])
            violation("after %zu bytes byte %d of row %d (cell %d, %d) holds 0x%02X, not 0x%02X", delivered_, b, r, b,
                      r / 8, fb[r][b], want_.fb[r][b]);
    for (int r = 0; r < VID_ROWS; r++)
      if (fb[r][VID_ROW_BYTES - 1] != 0) violation("after %zu bytes byte 78 of row %d is lit", delivered_, r);
    for (int i = 0; i < kRing; i++)
      if (serialBufferCMOS[i] != 0) violation("the CMOS ring received a byte, nothing was sent to USART1");
    if (std::memcmp(font8x8_basic, basic_, sizeof basic_) != 0 ||
        std::memcmp(font8x8_ext_latin, latin_, sizeof latin_) != 0)
      violation("after %zu bytes a glyph table has changed", delivered_);
  }

  size_t delivered() const { return delivered_; }

 private:
  void checkReader(const DMA_HandleTypeDef* channel) const {
    const dmasinfos& r = serialdmaUSB;
    const uintptr_t start = reinterpret_cast<uintptr_t>(serialBufferUSB);
    const size_t at = delivered_ % kRing;
    if (r.hdma != channel || r.start != start || r.end != start + kRing)
      violation("the USB reader's channel or bounds changed");
    if (r.rd_pointer != start + at || r.decr != kRing - static_cast<int>(at))
      violation("after %zu bytes the reader stands at offset %td with decr %d", delivered_,
                static_cast<ptrdiff_t>(r.rd_pointer - start), r.decr);
    if (std::memcmp(&serialdmaCMOS, &cmosReader_, sizeof cmosReader_) != 0)
      violation("the CMOS reader changed, nothing reads that ring");
  }

  void checkAfterByte(uint8_t c) const {
    if (tState.x < 0 || tState.x >= kCols || tState.y < 0 || tState.y >= kRows)
      violation("byte 0x%02X left the cursor at (%d, %d), outside the grid", c, tState.x, tState.y);
    if (tState.x != want_.x || tState.y != want_.y)
      violation("byte 0x%02X moved the cursor to (%d, %d), not (%d, %d)", c, tState.x, tState.y, want_.x, want_.y);
    for (int i = 0; i < want_.touchedCount; i++) {
      const int x = want_.touched[i][0], y = want_.touched[i][1];
      for (int k = 0; k < 8; k++)
        if (fb[8 * y + k][x] != want_.fb[8 * y + k][x])
          violation("byte 0x%02X: row %d of cell (%d, %d) holds 0x%02X, not 0x%02X", c, k, x, y, fb[8 * y + k][x],
                    want_.fb[8 * y + k][x]);
    }
    static const uint8_t black[VID_ROWS][VID_ROW_BYTES] = {};
    if (want_.cleared && std::memcmp(fb, black, sizeof fb) != 0)
      for (int r = 0; r < VID_ROWS; r++)
        for (int b = 0; b < VID_ROW_BYTES; b++)
          if (fb[r][b] != 0) violation("FF left byte %d of row %d at 0x%02X", b, r, fb[r][b]);
    // Byte 78 of the rows the byte drew in (checkScreen looks at every row).
    for (int i = 0; i < want_.touchedCount; i++)
      for (int k = 0; k < 8; k++)
        if (fb[8 * want_.touched[i][1] + k][VID_ROW_BYTES - 1] != 0)
          violation("byte 0x%02X lit byte 78 of row %d", c, 8 * want_.touched[i][1] + k);
    // The scan-out engine's row pointers belong to the video handlers alone.
    if (framep != &fb[0][0] || curlinep != &fb[0][0]) violation("byte 0x%02X moved the scan-out row pointers", c);
  }

  uint8_t testPattern_[VID_ROWS][VID_ROW_BYTES];  // the screen start-up leaves
  Glyph basic_[128];
  Glyph latin_[96];
  dmasinfos cmosReader_;
  ExpectedScreen want_;
  size_t delivered_ = 0;
};

}  // namespace fuzzcheck
