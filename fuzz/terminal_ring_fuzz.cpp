// The ring reader and the terminal without the serial line: the target
// plays the DMA channel itself. It stores each burst into the USB ring where
// the channel would and sets the count register of a channel of its own (a
// handle on DMA1 channel 7, which the firmware never uses, kept disabled so
// that its count is a plain register) to what the channel would show after
// those bytes. Then getOneCfromUSB drains the ring into processChar under the
// checks of terminal_checks.h. No emulated time passes between bursts, so an
// input costs what the reader and the terminal cost: tens of thousands of
// inputs a second where terminal_fuzz manages a few hundred.
//
// The count is the reader's whole view of the writer: after n bytes the
// channel shows 256 - (n mod 256), 256 in place of 0. Bursts stay below a lap,
// so every byte written is a byte the reader must deliver.
#include <cstddef>
#include <cstdint>

#include "host_system.h"
#include "main.h"
#include "terminal_checks.h"

namespace {

using fuzzcheck::kRing;
using fuzzcheck::violation;

class Harness {
 public:
  Harness() {
    initTerminal();
    resetTerminal();
    vidClearScreen();
    vidDrawFrame();
    vidDrawGrid();
    // The controller ignores every write while its clock is off.
    __HAL_RCC_DMA1_CLK_ENABLE();
    channel_.Instance = DMA1_Channel7;
    DMA1_Channel7->CCR = 0;
    checker_.captureStartUp();
  }

  void startInput() {
    checker_.startInput();
    initSerialDmasStructs(&serialdmaUSB, &channel_, serialBufferUSB, kRing);
    written_ = 0;
    DMA1_Channel7->CNDTR = kRing;
  }

  // The channel's part: the bytes into the ring, then the count lowered.
  void receive(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; i++) serialBufferUSB[(written_ + i) % kRing] = bytes[i];
    written_ += n;
    DMA1_Channel7->CNDTR = kRing - static_cast<uint32_t>(written_ % kRing);
  }

  void drain(const uint8_t* sent, size_t n) {
    uint8_t c = 0;
    size_t got = 0;
    while (getOneCfromUSB(&c)) {
      if (got == n) violation("the reader delivered more than the %zu bytes of the burst", n);
      checker_.deliver(c, sent[got], &channel_);
      got++;
    }
    if (got != n) violation("the reader delivered %zu of the %zu bytes of a burst", got, n);
    if (n > 0 && c != sent[n - 1]) violation("the read that found the ring empty changed the byte it was given");
    checker_.checkScreen();
  }

 private:
  vgaterm_host::HostSystem sys_;  // binds the registers; the program is not booted
  DMA_HandleTypeDef channel_{};
  fuzzcheck::TerminalChecker checker_;
  size_t written_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness* const harness = new Harness;
  fuzzcheck::feedInBursts(*harness, data, size);
  return 0;
}
