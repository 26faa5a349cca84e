// The wired board's models alone, under any register sequence: reads and
// writes of every size at any offset of every block (and at any address of
// the peripheral and core windows, claimed or not), interleaved with jumps
// in time and with the processor taking whatever interrupt is takeable. DMA
// reaches a RAM of its own and the registers through the bus, as it does in
// the emulator.
//
// Must hold: no crash and no undefined behaviour (the sanitizers), no event
// asked for a moment already past, no moment at which events keep firing
// without time moving on (a scheduler loop that never returns).
//
// Input: a sequence of operations, each a kind byte and its arguments,
// little-endian; what runs out is zero.
#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board.h"

namespace {

[[noreturn]] __attribute__((format(printf, 1, 2))) void violation(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::fputs("models_fuzz: ", stderr);
  std::vfprintf(stderr, fmt, args);
  std::fputc('\n', stderr);
  va_end(args);
  std::abort();
}

constexpr uint32_t kRamBase = 0x20000000u;
constexpr uint32_t kRamSize = 64u * 1024u;

// What the board gives DMA1 besides the registers: a RAM of its own.
class Memory : public sim::MemoryRegion {
 public:
  Memory() : ram_(kRamSize, 0) {}
  uint8_t* bytes(uint64_t addr, uint64_t n, bool) override {
    return addr - kRamBase < kRamSize && n <= kRamSize - (addr - kRamBase) ? &ram_[addr - kRamBase] : nullptr;
  }

 private:
  std::vector<uint8_t> ram_;
};

class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool more() const { return p_ < end_; }
  uint32_t take(unsigned bytes) {
    uint32_t v = 0;
    for (unsigned i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p_ < end_ ? *p_++ : 0) << (8 * i);
    return v;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// Emulated time per input: a timer that overflows every other cycle costs
// work in proportion to the time, as it would on the chip.
constexpr sim::Cycles kTimePerInput = sim::kCyclesPerSecond / 10;

// Events that fire at one moment: far more than every model could have due
// at once means a model re-arms itself without letting time pass.
constexpr unsigned kMaxEventsAtOneMoment = 10000;

void advance(sim::Board& board, sim::Cycles by) {
  sim::Scheduler& s = board.sched;
  const sim::Cycles until = s.now() + by;
  sim::Cycles moment = s.now();
  unsigned atMoment = 0;
  while (s.fireNext(until)) {
    if (s.now() != moment) {
      moment = s.now();
      atMoment = 0;
    }
    if (++atMoment > kMaxEventsAtOneMoment)
      violation("more than %u events fired at cycle %llu without time moving on", kMaxEventsAtOneMoment,
                static_cast<unsigned long long>(moment));
  }
  if (until > s.now()) s.setNow(until);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Memory memory;
  sim::Board board(memory);
  const std::vector<sim::Peripheral*>& blocks = board.bus.peripherals();
  static const unsigned kSizes[] = {1, 2, 4};
  Input in(data, size);
  while (in.more()) {
    const uint32_t kind = in.take(1);
    switch (kind % 5) {
      case 0:    // a write into a block
      case 1: {  // a read of a block
        sim::Peripheral& p = *blocks[in.take(1) % blocks.size()];
        const uint32_t offset = in.take(2) % p.size();
        const unsigned n = kSizes[in.take(1) % 3];
        // The bus answers for the block's addresses; an access that starts
        // inside a block reaches it whole, as the processor's would.
        if (kind % 5 == 0)
          board.bus.write(p.base() + offset, in.take(4), n);
        else
          (void)p.read(offset, n);
        break;
      }
      case 2: {  // any address of the peripheral and core windows
        const uint32_t a = in.take(4);
        const uint32_t addr = (a & 0x80000000u) ? 0xE0000000u | (a & 0x000FFFFFu) : 0x40000000u | (a & 0x1FFFFFFFu);
        const unsigned n = kSizes[in.take(1) % 3];
        uint32_t v = in.take(4);
        if (kind & 0x80)
          board.bus.write(addr, v, n);
        else
          board.bus.read(addr, n, v);
        break;
      }
      case 3: {  // time passes: up to 1 M cycles (20 ms)
        const sim::Cycles by = std::min<sim::Cycles>(in.take(3) & 0xFFFFFu, kTimePerInput - board.sched.now());
        advance(board, by);
        break;
      }
      case 4: {  // the processor takes the takeable exception and returns from it
        const int exc = board.irq.takeable();
        if (exc != sim::InterruptController::kNone) {
          board.irq.enter(exc);
          if (kind & 0x80) board.irq.exit(exc);
        }
        break;
      }
    }
    if (board.sched.pastRequests() != 0) violation("a model asked for an event at a moment already past");
  }
  return 0;
}
