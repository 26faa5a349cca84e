// The SysTick timer of the Cortex-M4 (0xE000E010: CTRL, LOAD, VAL, CALIB).
// A 24-bit down-counter clocked by HCLK (CLKSOURCE = 1) or by the STM32's
// HCLK/8 reference (CLKSOURCE = 0). It reloads from LOAD on the clock after
// it reaches 0; each 1 -> 0 step sets COUNTFLAG and, with TICKINT, pends
// exception 15.
//
// The counter is not stepped: its value is computed from the moment it was
// last (re)started, and one scheduler event is armed per wrap. The k-th wrap
// time is computed from the start moment, so rounding never accumulates
// (one HCLK period at 4 MHz is 12.6 time-base cycles).
#pragma once

#include <cstdint>

#include "clock_tree.h"
#include "interrupt_controller.h"
#include "register_block.h"
#include "scheduler.h"
#include "stm32l432_blocks.h"

namespace sim {

class SysTickModel : public RegisterBlock<SysTickModel> {
 public:
  SysTickModel(Scheduler& sched, InterruptController& irq, const ClockTree& clocks);

  // For tests and tools (no side effect: COUNTFLAG is not cleared).
  bool enabled() const;
  uint32_t reload() const;
  uint32_t currentValue() const;
  // Counting clock in Hz: HCLK or HCLK/8 as CLKSOURCE selects.
  uint32_t counterHz() const;
  // 1 -> 0 steps counted since reset.
  uint64_t wrapCount() const { return wraps_; }

  // For tools that sweep the tick's phase: the count is set so that its next
  // 1 -> 0 step comes at `when` (at or after now; at now, the step is taken
  // now), and every later one a reload period after the last, as if the
  // firmware had started it then. False (nothing done) while it is disabled
  // or when `when` has passed.
  bool placeNextWrap(Cycles when);
  // `observer(ctx)` whenever the firmware moves the count: it enables the
  // counter or writes VAL, LOAD or the clock source.
  void setMovedObserver(void (*observer)(void*), void* ctx) {
    movedObserver_ = observer;
    movedCtx_ = ctx;
  }

 private:
  friend class RegisterBlock<SysTickModel>;
  uint32_t readReg(uint32_t word, uint32_t lanes);
  void writeReg(uint32_t offset, uint64_t value, uint32_t mask);
  static void onWrap(void* ctx, Cycles when);
  // Accounts for every wrap due by now() and follows an HCLK change; every
  // register access and the wrap event start with it.
  void settle();
  // Counter clocks elapsed since start_ at time t, and the time of clock n.
  uint64_t ticksAt(Cycles t) const;
  Cycles timeOfTick(uint64_t n) const;
  // Counter clock (since start_) at which the k-th wrap (k >= 1) happens.
  uint64_t tickOfWrap(uint64_t k) const;
  uint32_t valueAtTicks(uint64_t n) const;
  // Starts counting afresh from the counter clock that last passed, keeping
  // the phase of the count; LOAD, the clock source and HCLK are re-read.
  void reanchor();
  void armNextWrap();

  Scheduler& sched_;
  InterruptController& irq_;
  const ClockTree& clocks_;
  Event wrapEvent_;

  // In the base's storage: CTRL (COUNTFLAG too), LOAD, and VAL, which
  // holds the count while the counter is disabled.
  uint32_t* ctrl_;
  const uint32_t* load_;
  uint32_t* stoppedValue_;
  // While enabled: the counter held startValue_ at start_, counting at hz_
  // and reloading from startLoad_.
  Cycles start_ = 0;
  uint32_t startValue_ = 0;
  uint32_t startLoad_ = 0;
  uint64_t hz_ = 0;
  uint64_t nextWrap_ = 1;  // index (since start_) of the next wrap to account for
  uint64_t wraps_ = 0;
  void (*movedObserver_)(void*) = nullptr;
  void* movedCtx_ = nullptr;
};

// Built once, in systick_model.cpp, where the register paths are seen in line.
extern template class RegisterBlock<SysTickModel>;

}  // namespace sim
