// The host build's processor: owns one simulated board and runs the
// firmware's own main() against it, without threads.
//
// Thread code reaches the simulator only at yield points: every register
// access through the host binding, HAL_GetTick, and WFI. A yield point
// charges the cycles the instruction would take, lets the model events that
// are due fire, and then takes every exception the interrupt controller
// offers, one after another and never nested, as if it had interrupted the
// thread at that instruction. Handlers run to their end; their register
// accesses charge time and fire events but never take an exception. When the
// last handler returns with SLEEPONEXIT set, the yield does not return: time
// jumps from event to event, handlers run, until one returns with the bit
// clear. So the main loop runs only in the vertical blanking, as on the chip.
//
// One boot per process: the firmware's globals hold their initial values
// only once, so run() may be called once (tests run each TEST in a process
// of its own).
#pragma once

#include <cstdint>
#include <functional>

#include "board.h"
#include "scheduler.h"

namespace vgaterm_host {

class HostSystem final : public sim::MemoryRegion {
 public:
  HostSystem();
  ~HostSystem() override;
  HostSystem(const HostSystem&) = delete;
  HostSystem& operator=(const HostSystem&) = delete;

  // The system the binding's entry points talk to (at most one at a time).
  static HostSystem* current();

  sim::Board& board() { return board_; }
  sim::Cycles now() const { return board_.sched.now(); }

  // Boots the firmware and runs it until the time base reaches `stopAt`, or
  // until `stopWhen` returns true (asked at yield points, once per
  // kStopCheckCycles of simulated time). Returns when stopped; the firmware
  // is left where it stood (its frames are unwound), the models keep their
  // state for inspection.
  static constexpr sim::Cycles kStopCheckCycles = 5040;  // 0.1 ms
  void run(sim::Cycles stopAt, std::function<bool()> stopWhen = {});
  // Moves the stop time (from a hook or the stop predicate).
  void requestStopAt(sim::Cycles t);
  sim::Cycles stopAt() const { return stopAt_; }

  // Observers for tests and reports. Each costs one test on the hot path
  // when unset.
  // After every handler returns, with the exception still active.
  void setAfterHandler(std::function<void(int exception)> hook) { afterHandler_ = std::move(hook); }
  // At every thread-context yield point, before it is charged: the thread's
  // state is that of the instruction about to run.
  void setThreadHook(std::function<void()> hook) {
    threadHook_ = std::move(hook);
    observed_ = threadHook_ || accessHook_;
  }
  // After every register access of the firmware, with the device address.
  void setAccessHook(std::function<void(uint32_t addr, uint64_t value, bool write)> hook) {
    accessHook_ = std::move(hook);
    observed_ = threadHook_ || accessHook_;
  }

  // A register's value as its model answers it now, at no cost and outside
  // the program's order of accesses (for observers). Reading a register with
  // a read side effect (a data register) has that effect.
  uint32_t peek(const void* reg);
  // The thread spends `cycles` on work without yield points: time passes,
  // events fire and handlers run (from a thread hook only).
  void busy(sim::Cycles cycles);

  bool inHandler() const { return inHandler_; }

  struct Counters {
    uint64_t registerAccesses = 0;
    uint64_t tickYields = 0;
    uint64_t handlerRuns = 0;
    uint64_t sleeps = 0;  // jumps of the time base while the processor slept
    uint64_t perException[sim::InterruptController::kExceptions] = {};
  };
  const Counters& counters() const { return counters_; }

  // MemoryRegion, for DMA1: a pointer inside the register windows names a
  // register; any other value is the firmware's own memory.
  uint8_t* bytes(uint64_t addr, uint64_t n, bool write) override;
  bool registerAddress(uint64_t addr, uint32_t& device) const override;

  // The binding's entry points (device_target.h); the usual case in line, below.
  inline uint32_t regRead(const void* reg);
  inline void regWrite(void* reg, uint64_t value);
  void wfi();
  void wfe();
  void sev() { eventRegister_ = true; }
  inline void tickYield();

 private:
  // The register a pointer names, through the board's cache; a pointer that
  // names none ends the run. A copy: the hooks and handlers that run before
  // the access is made may fill the cache's slot with another register.
  sim::AddressMap::Register lookup(const void* reg, const char* what, uint64_t value);
  [[noreturn]] void unresolved(const void* reg, const char* what, uint64_t value);
  // The accesses that the inline paths of regRead and regWrite leave: a
  // register not yet translated, an event or a stop due, an exception that
  // may be pending, an observer set, or a write from the thread.
  __attribute__((noinline)) uint32_t regReadSlow(const void* reg);
  __attribute__((noinline)) void regWriteSlow(void* reg, uint64_t value);
  __attribute__((noinline)) void tickYieldSlow();
  // True when the access charged to end at `t` needs nothing but the time
  // moved: no event due by then and, in the thread, no stop check due and no
  // exception that may be pending.
  bool quietUntil(sim::Cycles t) const {
    return t < board_.sched.nextDue() && (inHandler_ || (t < limit_ && !irqDirty_)) && !observed_;
  }
  void threadPoint(sim::Cycles cost);
  // The observers, called out of line to keep the register path lean.
  __attribute__((noinline)) void observeAccess(uint32_t addr, uint64_t value, bool write);
  __attribute__((noinline)) void observeThread();
  void handlerPoint(sim::Cycles cost);
  void dispatch(sim::Cycles target, bool sleeping);
  void takeException(int exception);
  void fireDue(sim::Cycles target);
  void checkStop();
  void refreshCosts();
  void updateLimit();

  sim::Board board_;

  // Costs in time-base cycles at the current HCLK (the clock tree tells
  // of every change).
  uint32_t hclkHz_ = 0;
  sim::Cycles regCost_ = 0, tickCost_ = 0, entryCost_ = 0, exitCost_ = 0;

  bool booted_ = false;
  bool inHandler_ = false;
  bool eventRegister_ = false;  // set by SEV and by every exception return
  // Set when something may have made an exception pending (an event fired,
  // a register was written, a handler returned); cleared once the
  // controller has been asked and offered nothing.
  bool irqDirty_ = true;
  sim::Cycles stopAt_ = sim::kNever;
  sim::Cycles nextStopCheck_ = sim::kNever;
  sim::Cycles limit_ = sim::kNever;  // min(stopAt_, nextStopCheck_)
  std::function<bool()> stopWhen_;

  bool observed_ = false;  // a thread or access hook is set
  std::function<void(int)> afterHandler_;
  std::function<void()> threadHook_;
  std::function<void(uint32_t, uint64_t, bool)> accessHook_;
  Counters counters_;
};

// The usual access: a register already translated, and nothing due. The
// time moves by the access's cost and the model answers at once.
inline uint32_t HostSystem::regRead(const void* reg) {
  const uintptr_t h = reinterpret_cast<uintptr_t>(reg);
  const sim::AddressMap::Register& t = board_.addressMap.cached(h);
  const sim::Cycles end = now() + regCost_;
  if (t.key == h && quietUntil(end)) {
    board_.sched.setNow(end);
    ++counters_.registerAccesses;
    return t.model->read(t.offset, 4);
  }
  return regReadSlow(reg);
}

inline void HostSystem::regWrite(void* reg, uint64_t value) {
  const uintptr_t h = reinterpret_cast<uintptr_t>(reg);
  const sim::AddressMap::Register& t = board_.addressMap.cached(h);
  const sim::Cycles end = now() + regCost_;
  // A thread write is followed by a dispatch.
  if (t.key == h && inHandler_ && quietUntil(end)) {
    board_.sched.setNow(end);
    ++counters_.registerAccesses;
    irqDirty_ = true;
    t.model->write(t.offset, value, 4);
    return;
  }
  regWriteSlow(reg, value);
}

inline void HostSystem::tickYield() {
  ++counters_.tickYields;
  const sim::Cycles end = now() + tickCost_;
  if (quietUntil(end)) {
    board_.sched.setNow(end);
    return;
  }
  tickYieldSlow();
}

}  // namespace vgaterm_host
