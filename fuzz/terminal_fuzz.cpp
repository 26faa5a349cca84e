// Bytes from the serial line into the terminal, along the road they take on
// the board: USART2 receives them at 115200 baud, DMA1 channel 6 stores them
// into the USB ring, the main loop's reader takes them out with
// getOneCfromUSB and hands each one to processChar. The input arrives in
// bursts of at most 200 bytes, about what one frame brings, and the reader
// drains each burst before the next one comes, as it does in a vertical
// blanking.
//
// Besides the terminal's checks (terminal_checks.h), after every burst: the
// reader keeps up, so nothing is lapped, and the channel's count matches the
// bytes received and interrupts once per lap. Each input goes through the
// serial and DMA models in emulated time, a few hundred inputs a second;
// terminal_ring_fuzz explores the same checks much faster.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host_system.h"
#include "main.h"
#include "serial_source.h"
#include "terminal_checks.h"

namespace {

using fuzzcheck::kRing;
using fuzzcheck::violation;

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
    checker_.captureStartUp();
  }

  // Each input starts from the same state: the test pattern on the screen,
  // the cursor home, the ring and its reader back at the first slot.
  void startInput() {
    checker_.startInput();
    DMA1_Channel6->CCR &= ~DMA_CCR_EN;
    DMA1_Channel6->CNDTR = kRing;
    DMA1_Channel6->CCR |= DMA_CCR_EN;
    initSerialDmasStructs(&serialdmaUSB, &hdma_usart2_rx, serialBufferUSB, kRing);
    received_ = 0;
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
      checker_.deliver(c, sent[got], &hdma_usart2_rx);
      got++;
    }
    if (got != n) violation("the reader delivered %zu of the %zu bytes of a burst", got, n);
    if (n > 0 && c != sent[n - 1]) violation("the read that found the ring empty changed the byte it was given");
    checker_.checkScreen();
  }

 private:
  vgaterm_host::HostSystem sys_;  // binds the registers; the program is not booted
  fuzzcheck::TerminalChecker checker_;
  size_t received_ = 0;
  uint64_t lapsBefore_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The firmware's globals are the process's: one board for the whole run.
  static Harness* const harness = new Harness;
  fuzzcheck::feedInBursts(*harness, data, size);
  return 0;
}
