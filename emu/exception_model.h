// The Armv7-M exception model, as the emulated core takes it (the engine
// knows none of it): which exception is taken (the pending one of highest
// priority the NVIC and the SCB name, unless PRIMASK masks it), entry with
// the basic frame stacked on the main stack, tail-chaining from one handler
// to the next without unstacking, exception return with its EXC_RETURN
// checks, SVC, and HardFault on faults with lockup on a fault while stacking
// or inside HardFault. It writes the registers that entry and return change
// and charges their cycles to the time base.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board.h"
#include "core_timing.h"
#include "memory_map.h"

struct uc_struct;

namespace emu {

class RunStats;

class ExceptionModel {
 public:
  // What the model asks of the core it runs on.
  class Core {
   public:
    // The core cannot go on: a fault while stacking or inside HardFault.
    virtual void lockUp(const std::string& why) = 0;
    // The image did what the chip allows and this model does not follow.
    virtual void stopUnmodelled(const std::string& what) = 0;
    // A return to thread code with SLEEPONEXIT set and nothing to
    // tail-chain: the core sleeps with the frame still stacked, and the
    // interrupt that wakes it is tail-chained with `excReturn`.
    virtual void sleepOnExit(uint32_t excReturn) = 0;

   protected:
    ~Core() = default;
  };

  ExceptionModel(Core& core, Memory& mem, sim::Board& board, CoreTiming& timing);
  ExceptionModel(const ExceptionModel&) = delete;
  ExceptionModel& operator=(const ExceptionModel&) = delete;
  void attach(uc_struct* engine) { uc_ = engine; }
  void setStats(RunStats* stats) { stats_ = stats; }

  // An interrupt may have become takeable (an event fired, a register was
  // written): the core looks at the next block boundary.
  bool checkDue() const { return checkDue_; }
  void checkAtNextBoundary() { checkDue_ = true; }
  // Fires the events due up to `t`; one that fired may have pended an interrupt.
  void fireDue(sim::Cycles t) {
    if (timing_.fireDue(t)) checkDue_ = true;
  }
  // The exception to take now, or sim::InterruptController::kNone.
  int takeableNow();

  // Entry into `exc` from code that goes on at `returnAddr`; false when it
  // could not be taken (a HardFault or a stop was made of it).
  bool enter(int exc, uint32_t returnAddr);
  // From the handler just returned from (or from sleep on exit) straight
  // into `exc`: the frame stays stacked.
  void tailChain(int exc, uint32_t excReturn);
  // The engine met a branch to EXC_RETURN in handler mode.
  void exceptionReturn(uint32_t excReturn);
  // SVC at `pc`: taken at once if its priority allows, else it escalates.
  void supervisorCall(uint32_t pc);
  void hardFault(uint32_t faultPc, const char* why);
  // An exception taken at an instruction boundary inside the block just
  // run: the rest of that block is paid when the interrupted code resumes.
  void deferRestOfBlock(sim::Cycles at, uint32_t cpuOffset) {
    pendingOwed_ = timing_.deferRestOfBlock(at, cpuOffset);
  }
  // The core out of reset: thread mode on the main stack, nothing masked,
  // no exception active.
  void reset();

  bool active() const { return !stack_.empty(); }
  int current() const { return stack_.empty() ? 0 : stack_.back(); }
  bool hardFaulted() const { return hardFaults_ > 0; }
  uint32_t hardFaultPc() const { return hardFaultPc_; }
  // A debugger wrote PRIMASK: from then on it is read before an interrupt is taken.
  void primaskWrittenByDebugger() {
    primaskByDebugger_ = true;
    checkDue_ = true;
  }

 private:
  bool readVector(int exc, uint32_t& handler);
  bool unstack();
  void unmodelled(const std::string& what);
  void pushActive(int exc);

  Core& core_;
  Memory& mem_;
  sim::Board& board_;
  CoreTiming& timing_;
  uc_struct* uc_ = nullptr;
  RunStats* stats_ = nullptr;

  std::vector<int> stack_;  // the active exceptions, innermost last
  // Per stacked frame: the time of the interrupted block after the
  // instruction where the exception was taken, paid when it resumes.
  std::vector<CoreTiming::Owed> owed_;
  CoreTiming::Owed pendingOwed_;
  uint64_t handlerStart_ = 0;  // processor cycles at the first instruction of the running handler
  bool checkDue_ = true;
  bool primaskByDebugger_ = false;  // PRIMASK may be set although no CPS or MSR ran
  unsigned hardFaults_ = 0;
  uint32_t hardFaultPc_ = 0;
};

}  // namespace emu
