// The emulated Cortex-M4: Unicorn runs the instructions, this class does what
// the engine lacks for an M-profile core: exception entry and return as the
// Armv7-M architecture performs them (emu/exception_model.h), WFI and
// sleep-on-exit, the register accesses, and time (emu/core_timing.h):
// events fire from the hooks as the processor's time passes them; the
// engine is never stopped for an event, only at the end of a run.
//
// What the engine (Unicorn 2.0.1) does that this relies on, as measured:
//  - PC is not brought up to date for MMIO callbacks (it holds the block's
//    start) but the general registers are: accessPc() works from those.
//  - A write to PC from a block, code or interrupt hook abandons the block
//    and goes on at the new PC; uc_emu_stop() from a hook does not stop at
//    a clean boundary, so a run is ended by sending PC to a page of its own,
//    whose first block stops the engine (a fetch from unmapped memory would
//    do too, but leaks some 200 bytes in the engine each time).
//  - WFI ends the engine's run: each WFI gets a code hook that sleeps.
//  - An undefined instruction ends the run with PC exact; a bad data access
//    ends it with PC at the block's start.
//  - Every store to memory that the engine may write takes its
//    code-invalidation path (a tree allocated and freed, about 120 ns); a
//    store to memory made read-only by uc_mem_protect calls the
//    write-protection hooks (about 30 ns) and is then dropped. So RAM is
//    read-only to the engine and onRamStore() does its stores.
//  - A register write through the API runs about 90 host instructions, so
//    writes go in batches where they can; writing PC from a hook costs about
//    55 ns in all (the engine leaves its execution loop to take it).
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "board.h"
#include "core_timing.h"
#include "cost_model.h"
#include "exception_model.h"
#include "flash_cache.h"
#include "memory_map.h"

struct uc_struct;

namespace emu {

class RunStats;

enum class StopReason {
  TimeLimit,        // the requested time was reached
  UnclaimedAccess,  // a register access that no model answers
  Lockup,           // a fault while stacking or inside HardFault
  EngineError,      // Unicorn refused to run
  Unmodelled,       // the image did what the chip allows and this model does not follow
  DebugHalt,        // a breakpoint, a watchpoint or the end of a single step (debugEvent())
};

// What a debugger attached to the core (emu/debug_agent.h) is told of it.
class HaltingDebugger {
 public:
  // The core halts at the block boundary `addr`, as Cpu::haltAtNextBoundary asked.
  virtual void haltedAtBoundary(uint32_t addr) = 0;
  // While stepping, the core is about to execute the WFI at `addr`.
  virtual void wfiWhileStepping(uint32_t addr) = 0;

 protected:
  ~HaltingDebugger() = default;
};

struct UnclaimedAccessInfo {
  uint32_t addr = 0;
  unsigned size = 0;
  bool write = false;
  uint32_t pc = 0;
};

class Cpu : private ExceptionModel::Core {
 public:
  Cpu(Memory& mem, sim::Board& board, const std::vector<uint32_t>& wfiAddresses, CycleModel model = CycleModel::Board);
  ~Cpu();
  Cpu(const Cpu&) = delete;
  Cpu& operator=(const Cpu&) = delete;

  // How the board model picks its uncertain costs (emu/cost_model.h): the
  // nominal figures unless set. Set before the run starts.
  void setCostSpread(const CostSpread& spread) { timing_.setCostSpread(spread); }
  const ChipCosts& chipCosts() const { return timing_.chipCosts(); }

  bool ok() const { return uc_ != nullptr; }
  const std::string& error() const { return error_; }
  void setStats(RunStats* stats) {
    stats_ = stats;
    exceptions_.setStats(stats);
  }

  // The engine, for the parts that add hooks of their own (the debug agent,
  // the test probe), and the board the core runs on.
  uc_struct* engine() const { return uc_; }
  sim::Board& board() { return board_; }

  // The bus answers the access of the next instruction the core executes
  // with an error: HardFault, taken at the next block boundary (a sleeping
  // core faults on the first instruction of the handler that wakes it).
  // `why` is the reason the HardFault message gives; it must outlive the run.
  void busErrorAtNextInstruction(const char* why);
  bool busErrorTaken() const { return busErrorTaken_; }
  // For the figures: RunStats::threadReadCount at every read of the register
  // at `addr` from thread mode.
  void watchThreadRead(uint32_t addr) { threadReadWatch_ = addr; }

  // Reset: MSP from word 0 of the vector table at address 0 (flash, as
  // booted from main flash), PC from word 1.
  void reset();
  // The chip resets itself (its watchdog): at the next instruction boundary
  // every model returns to its power-on state, the core restarts at its
  // reset vector, and the run goes on; time does not restart.
  void requestReset(const char* why, uint32_t flags);
  // A debugger's reset of the halted chip (SYSRESETREQ, as a probe's
  // `reset halt` asks for): every model and the core from reset at once, the
  // core left halted at its reset vector; time does not restart.
  void resetByDebugger();
  // Runs after each such reset: what a runner set up on the models is its
  // to set up again.
  void afterReset(std::function<void()> action) { afterReset_ = std::move(action); }
  // Runs until the time base reaches `until` (time-base cycles) or the run
  // has to stop; may be called again to go on.
  StopReason run(sim::Cycles until);

  sim::Cycles now() const { return timing_.now(); }
  uint64_t cpuCycles() const { return timing_.cpuCycles(); }     // processor clock cycles executed
  sim::Cycles threadTime() const { return timing_.threadTime(); }  // time-base cycles spent running thread code
  const UnclaimedAccessInfo& unclaimed() const { return unclaimed_; }
  bool hardFaulted() const { return exceptions_.hardFaulted(); }
  uint32_t hardFaultPc() const { return exceptions_.hardFaultPc(); }
  const std::string& lockupReason() const { return lockup_; }
  const std::string& unmodelledReason() const { return unmodelled_; }
  bool sleeping() const { return sleep_ != Sleep::Awake; }
  uint32_t pc() const;
  int currentException() const { return exceptions_.current(); }
  size_t blocksDecoded() const { return timing_.costs().blocksDecoded(); }
  CycleModel cycleModel() const { return timing_.costs().model(); }
  const FlashAccelerator& flash() const { return timing_.flash(); }

  // ---- Halting debug: what a debugger asks of the core ----
  // Where a sleeping core goes on: after its WFI, or the EXC_RETURN kept
  // while it sleeps on exit with the frame still stacked.
  bool asleepInWfi() const { return sleep_ == Sleep::Wfi; }
  bool asleepOnExit() const { return sleep_ == Sleep::OnExit; }
  uint32_t wfiResume() const { return wfiResume_; }
  uint32_t onExitReturn() const { return onExitReturn_; }
  bool lockedUp() const { return !lockup_.empty(); }
  // A stop of the run is under way: the engine's remaining hooks do nothing.
  bool stopping() const { return stopRequested_; }
  // Code has been translated from RAM, from SRAM2's code-region address.
  bool ranCodeFromRam() const { return ramCode_; }
  bool ranCodeFromSram2() const { return sram2Code_; }
  // The debugger's hooks; none when nullptr.
  void attachDebugger(HaltingDebugger* debugger) { debugger_ = debugger; }
  // Halts before the instruction at `at` runs, from a code hook there. With
  // `rewind` the block's cycles of the instructions that did not run are
  // given back, so that halting does not move the time of anything that
  // follows; without, the time already passed (a sleep) stays.
  void haltAt(uint32_t at, bool rewind = true) { debugHalt(at, rewind, true); }
  // Halts at every block boundary, before anything there runs, until
  // cancelled (HaltingDebugger::haltedAtBoundary tells of each).
  void haltAtNextBoundary() {
    haltDue_ = true;
    exceptions_.checkAtNextBoundary();
  }
  void cancelHalt() { haltDue_ = false; }
  // A debugger's step: interrupts are held off (a pending one is taken by
  // the next run), and a WFI goes to HaltingDebugger::wfiWhileStepping.
  void setStepping(bool on) { stepping_ = on; }
  // The stepped WFI at `addr`: the core sleeps, with interrupts held off,
  // until one is pending or the run's time is up (false: still asleep).
  bool sleepForStep(uint32_t addr);
  // A step of a sleeping core: one asleep in WFI wakes when an interrupt is
  // pending and halts after its WFI; one asleep on exit takes the waking
  // exception and halts at the handler's first instruction (`at`).
  // TimeLimit when `until` came first.
  StopReason stepOutOfSleep(sim::Cycles until, uint32_t& at);
  // The debugger's writes: PC (refused while the core sleeps), PRIMASK
  // (which from then on is read back before an interrupt is taken), a
  // register of the bus (an interrupt may be enabled or pended, the clock
  // changed).
  bool setPcByDebugger(uint32_t pc);
  void primaskWrittenByDebugger() { exceptions_.primaskWrittenByDebugger(); }
  void busWrittenByDebugger();

  // Engine callbacks (public for the C trampolines).
  void onBlock(uint32_t addr, uint32_t size);
  void onWfi(uint32_t addr);
  void onInterrupt(uint32_t intno);
  uint32_t onMmioRead(uint32_t addr, unsigned size);
  void onMmioWrite(uint32_t addr, unsigned size, uint32_t value);
  void onRamStore(uint32_t addr, unsigned size, uint64_t value);
  void onInvalidMemory(uint32_t addr, unsigned size, bool write);

 private:
  enum class Sleep { Awake, Wfi, OnExit };

  // Fires the events due up to `t` (one may pend an interrupt).
  void fireDue(sim::Cycles t) { exceptions_.fireDue(t); }
  // What runs changed (an exception entered or left, the core asleep or
  // awake): the time base counts thread time while thread code runs.
  void setSleep(Sleep s) {
    sleep_ = s;
    modeChanged();
  }
  void modeChanged() { timing_.setThreadRunning(!exceptions_.active() && sleep_ == Sleep::Awake); }
  bool atBoundary(uint32_t addr);
  int takeInsideLastBlock();
  // ExceptionModel::Core
  void lockUp(const std::string& why) override;
  void stopUnmodelled(const std::string& what) override;
  void sleepOnExit(uint32_t excReturn) override;
  void systemReset();
  int sleepUntilWake();
  void wake(int exc);
  void park(uint32_t resume);
  void stopWith(StopReason r);
  uint32_t accessPc(uint32_t addr);
  size_t accessOp(uint32_t addr);
  size_t findAccessOp(uint32_t addr);
  sim::Cycles accessTime(uint32_t addr);
  sim::Peripheral* peripheralAt(uint32_t addr, uint32_t& offset);
  void writePc(uint32_t pc);
  void hookWfi(uint32_t addr);
  bool mapParkPage(uc_struct* uc);
  void debugHalt(uint32_t at, bool rewind, bool refillPaid);
  bool waitForPending();

  Memory& mem_;
  sim::Board& board_;
  uint8_t* const ram_;
  uc_struct* uc_ = nullptr;
  std::string error_;
  RunStats* stats_ = nullptr;
  CoreTiming timing_;
  const bool boardModel_;
  sim::Cycles end_ = 0;  // of the run

  // Which instruction of the block under way made its register accesses.
  size_t memCursor_ = 0;       // the block's memory instruction that made the last access
  unsigned memUsed_ = 0;       // accesses it has made
  size_t accessOrdinal_ = 0;   // register accesses of this run of the block so far

  ExceptionModel exceptions_;

  // Sleep.
  Sleep sleep_ = Sleep::Awake;
  uint32_t wfiResume_ = 0;
  uint32_t onExitReturn_ = 0;  // EXC_RETURN kept while sleeping on exit

  // Stopping.
  bool stopRequested_ = false;
  bool parked_ = false;
  uint32_t resumePc_ = 0;
  StopReason stopReason_ = StopReason::TimeLimit;
  UnclaimedAccessInfo unclaimed_;
  uint32_t invalidAddr_ = 0;
  bool invalidSeen_ = false;
  std::string lockup_;
  std::string unmodelled_;

  bool ramCode_ = false;    // a block has run from RAM
  bool sram2Code_ = false;  // a block has run from SRAM2's code-region address

  std::vector<size_t> hooks_;
  std::set<uint32_t> wfiHooked_;

  // Halting debug.
  HaltingDebugger* debugger_ = nullptr;
  bool haltDue_ = false;            // halt at the next block boundary
  bool stepping_ = false;           // interrupts held off for a debugger's step

  // A reset of the chip asked for, carried out at the next boundary.
  bool resetDue_ = false;
  std::string resetWhy_;
  uint32_t resetFlags_ = 0;
  std::function<void()> afterReset_;

  // A bus error for the next instruction (busErrorAtNextInstruction).
  bool busErrorDue_ = false;
  bool busErrorTaken_ = false;
  const char* busErrorWhy_ = "";
  uint32_t threadReadWatch_ = 0;
};

}  // namespace emu
