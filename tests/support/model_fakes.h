// Stand-ins for what surrounds a peripheral model on the board, for tests
// that drive one model (or a few) through their registers: interrupt lines
// that remember their history, a clock tree fixed at the board's operating
// point, memory plus a register bus for the DMA, and the VGA wires as a log.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "address_space.h"
#include "memory_region.h"
#include "bus.h"
#include "clock_tree.h"
#include "irq_lines.h"
#include "scheduler.h"
#include "video_signals.h"

namespace fakes {

using sim::Cycles;

class RecordingIrqLines : public sim::IrqLines {
 public:
  struct Change {
    Cycles t;
    int irqn;
    bool high;
  };
  explicit RecordingIrqLines(const sim::Scheduler& sched) : sched_(sched) {}
  void setLevel(int irqn, bool high) override {
    level[irqn] = high;
    changes.push_back({sched_.now(), irqn, high});
  }
  // Times at which `irqn` went high.
  std::vector<Cycles> rises(int irqn) const {
    std::vector<Cycles> out;
    for (const Change& c : changes)
      if (c.irqn == irqn && c.high) out.push_back(c.t);
    return out;
  }
  bool level[128] = {};
  std::vector<Change> changes;

 private:
  const sim::Scheduler& sched_;
};

// The clock tree after the firmware's clock set-up: SYSCLK = HCLK = PCLK2 =
// 50.4 MHz, PCLK1 = 25.2 MHz, both timer kernels 50.4 MHz, USART1 on PCLK2
// and USART2 on PCLK1. (A model's clock-enable bit is its gate, on until
// the test hands it another.)
class FixedClocks : public sim::ClockTree {
 public:
  uint32_t sysclk = 50'400'000, hclk = 50'400'000, pclk1 = 25'200'000, pclk2 = 50'400'000;
  uint32_t timApb1 = 50'400'000, timApb2 = 50'400'000;
  uint32_t usart1 = 50'400'000, usart2 = 25'200'000;

  uint32_t sysclkHz() const override { return sysclk; }
  uint32_t hclkHz() const override { return hclk; }
  uint32_t pclk1Hz() const override { return pclk1; }
  uint32_t pclk2Hz() const override { return pclk2; }
  uint32_t timerApb1Hz() const override { return timApb1; }
  uint32_t timerApb2Hz() const override { return timApb2; }
  uint32_t usart1KernelHz() const override { return usart1; }
  uint32_t usart2KernelHz() const override { return usart2; }
};

// What DMA1 sees: 64 KB of RAM at 0x20000000 and the register blocks
// attached to `bus`. onStore, when set, runs before each store lands. For a
// whole board, the same RAM is the memory the runner gives it.
class FakeMemory : public sim::AddressSpace, public sim::MemoryRegion {
 public:
  static constexpr uint64_t kRamBase = 0x20000000u;
  static constexpr uint64_t kRamSize = 0x10000u;

  sim::Bus bus;
  std::vector<uint8_t> ram = std::vector<uint8_t>(kRamSize, 0);
  std::function<void(uint64_t addr, uint8_t value)> onStore;
  uint64_t loads = 0, stores = 0;
  // A second, 64-bit view of the same RAM, as host pointers give one.
  uint64_t hostAlias = 0x7F0000000000u;

  bool load8(uint64_t addr, uint8_t& value) override {
    ++loads;
    if (addr - hostAlias < kRamSize) addr = addr - hostAlias + kRamBase;
    if (addr - kRamBase < kRamSize) {
      value = ram[addr - kRamBase];
      return true;
    }
    uint32_t v = 0;
    if (addr >> 32 || !bus.read(static_cast<uint32_t>(addr), 1, v)) return false;
    value = static_cast<uint8_t>(v);
    return true;
  }
  bool store8(uint64_t addr, uint8_t value) override {
    ++stores;
    if (onStore) onStore(addr, value);
    if (addr - hostAlias < kRamSize) addr = addr - hostAlias + kRamBase;
    if (addr - kRamBase < kRamSize) {
      ram[addr - kRamBase] = value;
      return true;
    }
    return !(addr >> 32) && bus.write(static_cast<uint32_t>(addr), value, 1);
  }
  uint8_t* at(uint64_t addr) { return &ram[addr - kRamBase]; }
  uint8_t* bytes(uint64_t addr, uint64_t n, bool) override {
    if (addr - hostAlias < kRamSize) addr = addr - hostAlias + kRamBase;
    return addr - kRamBase < kRamSize && n <= kRamSize - (addr - kRamBase) ? at(addr) : nullptr;
  }
};

// The VGA wires as a log, in the order the models report.
class RecordingVideo : public sim::VideoSignals {
 public:
  struct Edge {
    Cycles t;
    bool level;
  };
  struct Run {
    Cycles t;
    std::vector<uint8_t> bytes;
    Cycles cyclesPerBit;
  };
  enum class Kind { Hsync, Vsync, Pixels };
  struct Entry {
    Kind kind;
    Cycles t;
  };

  void hsync(Cycles t, bool level) override {
    hsyncEdges.push_back({t, level});
    order.push_back({Kind::Hsync, t});
  }
  void vsync(Cycles t, bool level) override {
    vsyncEdges.push_back({t, level});
    order.push_back({Kind::Vsync, t});
  }
  void pixels(Cycles t, const uint8_t* bytes, size_t count, Cycles cyclesPerBit) override {
    runs.push_back({t, std::vector<uint8_t>(bytes, bytes + count), cyclesPerBit});
    order.push_back({Kind::Pixels, t});
  }

  std::vector<Edge> hsyncEdges, vsyncEdges;
  std::vector<Run> runs;
  std::vector<Entry> order;
};

// 32-bit register access at a model's device address.
template <class Model>
uint32_t rd(Model& m, uint32_t addr) {
  return m.read(addr - m.base(), 4);
}
template <class Model>
void wr(Model& m, uint32_t addr, uint64_t value) {
  m.write(addr - m.base(), value, 4);
}

}  // namespace fakes
