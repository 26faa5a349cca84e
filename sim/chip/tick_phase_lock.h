// A tool's placement of SysTick against the line timer, for sweeping the
// tick's phase: SysTick's next interrupt is made to fall `phase` time-base
// cycles after a TIM1 update event (the counter's overflow to 0, the start
// of a scan line). It is placed at the first TIM1 update once both counters
// run, and again at the first update after every write by which the
// firmware moves SysTick's count (enable, VAL, LOAD, clock source), so the
// firmware's own placement is overridden. The tick's period and rate stay
// the firmware's: with 50,400 cycles a tick and 1,600 a line, its
// interrupts fall alternately `phase` and `phase` + 800 cycles after an
// update, so phases p and p + 800 give the same pair.
#pragma once

#include "scheduler.h"
#include "systick_model.h"
#include "tim_model.h"

namespace sim {

class TickPhaseLock {
 public:
  TickPhaseLock(TimModel& lineTimer, SysTickModel& tick, Cycles phase) : tick_(tick), phase_(phase) {
    lineTimer.setUpdateObserver(&TickPhaseLock::onUpdate, this);
    tick.setMovedObserver(&TickPhaseLock::onMoved, this);
  }
  TickPhaseLock(const TickPhaseLock&) = delete;
  TickPhaseLock& operator=(const TickPhaseLock&) = delete;

  Cycles phase() const { return phase_; }
  // Placements made so far.
  unsigned placements() const { return placements_; }

 private:
  static void onUpdate(void* ctx, Cycles t) {
    auto* self = static_cast<TickPhaseLock*>(ctx);
    if (!self->pending_ || !self->tick_.placeNextWrap(t + self->phase_)) return;
    self->pending_ = false;
    ++self->placements_;
  }
  static void onMoved(void* ctx) { static_cast<TickPhaseLock*>(ctx)->pending_ = true; }

  SysTickModel& tick_;
  Cycles phase_;
  bool pending_ = true;
  unsigned placements_ = 0;
};

}  // namespace sim
