// Bytes from the serial line into the terminal, along the road they take on
// the board: USART2 receives them at 115200 baud, DMA1 channel 6 stores them
// into the USB ring, the main loop's reader takes them out with
// getOneCfromUSB and hands each one to processChar. The input arrives in
// bursts of at most 200 bytes, about what one frame brings, and the reader
// drains each burst before the next one comes, as it does in a vertical
// blanking.
//
// After every byte the harness checks what must always hold and aborts with
// a message when it does not:
//   - the reader delivers exactly the bytes sent, in order (it keeps up, so
//     nothing is lapped), and its state matches the channel's count, which
//     interrupts once per lap;
//   - the cursor stays inside the 78 x 60 grid and lands where the byte
//     sends it;
//   - the cells the byte draws hold the right glyph, FF leaves the whole
//     framebuffer black, and byte 78 of every row stays dark;
//   - the glyph tables, the scan-out row pointers, the CMOS ring and its
//     reader are left alone.
// After every burst the whole framebuffer is compared with the expected
// screen, which catches a store into any cell the byte should not touch.
// Stores outside fb land in ASan's red zones around the global.
#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "font8x8_latin.h"
#include "host_system.h"
#include "main.h"
#include "serial.h"
#include "serial_source.h"
#include "terminal.h"
#include "video.h"

namespace {

[[noreturn]] __attribute__((format(printf, 1, 2))) void violation(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::fputs("terminal_fuzz: ", stderr);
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

class Harness {
 public:
  Harness() {
    // The parts of the start-up sequence that reception and the terminal
    // depend on; the video timers stay off, so the thread is never held in
    // a visible window and every burst is read at once.
    HAL_Init();
    SystemClock_Config();
    MX_DMA_Init();
    MX_USART1_UART_Init();
    MX_USART2_UART_Init();
    initTerminal();
    resetTerminal();
    startSerial();
    vidClearScreen();
    vidDrawFrame();
    vidDrawGrid();
    std::memcpy(testPattern_, fb, sizeof fb);
    std::memcpy(basic_, font8x8_basic, sizeof basic_);
    std::memcpy(latin_, font8x8_ext_latin, sizeof latin_);
    cmosReader_ = serialdmaCMOS;
  }

  // Each input starts from the same state: the test pattern on the screen,
  // the cursor home, the ring and its reader back at the first slot.
  void startInput() {
    std::memcpy(fb, testPattern_, sizeof fb);
    resetTerminal();
    std::memcpy(want_.fb, fb, sizeof fb);
    want_.x = want_.y = 0;
    DMA1_Channel6->CCR &= ~DMA_CCR_EN;
    DMA1_Channel6->CNDTR = kRing;
    DMA1_Channel6->CCR |= DMA_CCR_EN;
    initSerialDmasStructs(&serialdmaUSB, &hdma_usart2_rx, serialBufferUSB, kRing);
    received_ = delivered_ = 0;
    lapsBefore_ = sys_.counters().perException[16 + DMA1_Channel6_IRQn];
  }

  // One burst on the line, at the line's pace, while the reader stands still.
  void receive(const uint8_t* bytes, size_t n) {
    sim::Board& board = sys_.board();
    sim::SerialSource line(board.sched, board.usart2, std::vector<uint8_t>(bytes, bytes + n), sys_.now());
    for (size_t frames = 0; !line.drained(); frames++) {
      if (frames > n + 4) violation("USART2 took %zu frames without receiving %zu bytes", frames, n);
      sys_.busy(line.frameCycles());
    }
    received_ += n;
    // One transfer-complete interrupt per lap, taken and cleared (a flag
    // left set would take the handler again and again).
    const uint64_t laps = sys_.counters().perException[16 + DMA1_Channel6_IRQn] - lapsBefore_;
    if (laps != received_ / kRing)
      violation("after %zu bytes DMA1 channel 6 interrupted %llu times, not %zu", received_,
                static_cast<unsigned long long>(laps), received_ / kRing);
    const uint32_t count = sys_.peek(&DMA1_Channel6->CNDTR);
    const uint32_t want = kRing - static_cast<uint32_t>(received_ % kRing);
    if (count != want) violation("after %zu bytes CNDTR reads %u, not %u", received_, count, want);
  }

  // The main loop's passes for one blanking interval: read until the ring
  // reads empty, hand every byte to the terminal.
  void drain(const uint8_t* sent, size_t n) {
    uint8_t c = 0;
    size_t got = 0;
    while (getOneCfromUSB(&c)) {
      if (got == n) violation("the reader delivered more than the %zu bytes of the burst", n);
      if (c != sent[got])
        violation("byte %zu of the stream: the reader delivered 0x%02X, the line sent 0x%02X", delivered_, c,
                  sent[got]);
      got++;
      delivered_++;
      checkReader();
      processChar(c);
      want_.apply(c, basic_, latin_);
      checkAfterByte(c);
    }
    if (got != n) violation("the reader delivered %zu of the %zu bytes of a burst", got, n);
    if (n > 0 && c != sent[n - 1]) violation("the read that found the ring empty changed the byte it was given");
    checkScreen();
  }

 private:
  void checkReader() {
    const dmasinfos& r = serialdmaUSB;
    const uintptr_t start = reinterpret_cast<uintptr_t>(serialBufferUSB);
    const size_t at = delivered_ % kRing;
    if (r.hdma != &hdma_usart2_rx || r.start != start || r.end != start + kRing)
      violation("the USB reader's channel or bounds changed");
    if (r.rd_pointer != start + at || r.decr != kRing - static_cast<int>(at))
      violation("after %zu bytes the reader stands at offset %td with decr %d", delivered_,
                static_cast<ptrdiff_t>(r.rd_pointer - start), r.decr);
    if (std::memcmp(&serialdmaCMOS, &cmosReader_, sizeof cmosReader_) != 0)
      violation("the CMOS reader changed, nothing reads that ring");
  }

  void checkAfterByte(uint8_t c) {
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
    for (int r = 0; r < VID_ROWS; r++)
      if (fb[r][VID_ROW_BYTES - 1] != 0) violation("byte 0x%02X lit byte 78 of row %d", c, r);
    // The scan-out engine's row pointers belong to the video handlers alone.
    if (framep != &fb[0][0] || curlinep != &fb[0][0]) violation("byte 0x%02X moved the scan-out row pointers", c);
    if (std::memcmp(font8x8_basic, basic_, sizeof basic_) != 0 ||
        std::memcmp(font8x8_ext_latin, latin_, sizeof latin_) != 0)
      violation("byte 0x%02X changed a glyph table", c);
  }

  void checkScreen() {
    if (std::memcmp(fb, want_.fb, sizeof fb) != 0)
      for (int r = 0; r < VID_ROWS; r++)
        for (int b = 0; b < VID_ROW_BYTES; b++)
          if (fb[r][b] != want_.fb[r][b])
            violation("after %zu bytes byte %d of row %d (cell %d, %d) holds 0x%02X, not 0x%02X", delivered_, b, r, b,
                      r / 8, fb[r][b], want_.fb[r][b]);
    for (int i = 0; i < kRing; i++)
      if (serialBufferCMOS[i] != 0) violation("the CMOS ring received a byte, nothing was sent to USART1");
  }

  vgaterm_host::HostSystem sys_;  // binds the registers; the program is not booted
  uint8_t testPattern_[VID_ROWS][VID_ROW_BYTES];  // the screen start-up leaves
  Glyph basic_[128];
  Glyph latin_[96];
  dmasinfos cmosReader_;
  ExpectedScreen want_;
  size_t received_ = 0, delivered_ = 0;
  uint64_t lapsBefore_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The firmware's globals are the process's: one board for the whole run.
  static Harness* const harness = new Harness;
  harness->startInput();
  size_t done = 0;
  for (size_t burst = 0; done < size; burst++) {
    const size_t n = std::min(kBursts[burst % (sizeof kBursts / sizeof kBursts[0])], size - done);
    harness->receive(data + done, n);
    harness->drain(data + done, n);
    done += n;
  }
  return 0;
}
