// The core's side of halting debug: halts at an instruction or a block
// boundary, a step through WFI, the debugger's writes that the exception
// model must know of. The hooks that decide when to halt are the debug
// agent's (emu/debug_agent.h).
//
// A halt leaves the engine by the same way out as any other stop (PC sent
// to the park page, see Cpu::park). The block's cycles were charged when it
// began; a halt inside it gives back those of the instructions that did not
// run, so that halting does not move the time of anything that follows.
// The board's time is the processor's: while the core is halted nothing
// runs, so no timer, DMA transfer, serial bit or scan line moves either.
#include <unicorn/unicorn.h>

#include <algorithm>

#include "cpu.h"

namespace emu {

void Cpu::debugHalt(uint32_t at, bool rewind, bool refillPaid) {
  if (rewind) timing_.rewindTo(at);
  // With the refill for reaching `at` paid, going on from the halt is not a
  // taken branch; otherwise the next run pays it.
  if (refillPaid) timing_.followsOnAt(at);
  park(at);
  stopReason_ = StopReason::DebugHalt;
}

bool Cpu::waitForPending() {
  // As asleep with PRIMASK set: time passes until an interrupt is pending.
  sim::Scheduler& s = board_.sched;
  for (;;) {
    if (board_.irq.takeable() != sim::InterruptController::kNone) return true;
    const sim::Cycles next = s.nextDue();
    if (next >= end_) {
      timing_.passTo(end_);
      fireDue(timing_.now());
      return false;
    }
    timing_.passTo(next);
    timing_.dropScalingRemainder();
    fireDue(timing_.now());
  }
}

bool Cpu::sleepForStep(uint32_t addr) {
  wfiResume_ = addr + 2;
  setSleep(Sleep::Wfi);
  if (!waitForPending()) {
    park(0);  // still asleep when the run's time is up
    return false;
  }
  setSleep(Sleep::Awake);
  return true;
}

StopReason Cpu::stepOutOfSleep(sim::Cycles until, uint32_t& at) {
  end_ = until;
  if (sleep_ == Sleep::Wfi) {
    if (!waitForPending()) return StopReason::TimeLimit;
    setSleep(Sleep::Awake);
    writePc(wfiResume_);
    timing_.jumpedTo(wfiResume_);
    at = wfiResume_;
    return StopReason::DebugHalt;
  }
  stopRequested_ = false;
  const int exc = sleepUntilWake();
  if (exc == sim::InterruptController::kNone) return StopReason::TimeLimit;
  wake(exc);
  if (stopRequested_) return stopReason_;
  at = pc();
  return StopReason::DebugHalt;
}

bool Cpu::setPcByDebugger(uint32_t value) {
  if (sleep_ != Sleep::Awake) return false;
  writePc(value);
  timing_.jumpedTo(value);
  return true;
}

void Cpu::busWrittenByDebugger() {
  // As after a core write: an interrupt may be enabled or pended. (A clock
  // or flash setting the write changed is told by its block, as for the core.)
  exceptions_.checkAtNextBoundary();
}

}  // namespace emu
