// The processor's time and what its work costs. Time is counted in
// time-base cycles (sim::Scheduler, 50.4 MHz): each translated block is
// charged in full when it begins (its cycles from emu/cost_model.h, the
// flash accelerator's stalls, a taken branch's pipeline refill), the bus
// accesses inside it add their waits as they are made, and exception entry,
// tail-chaining, return and wake-up add theirs. Processor cycles become
// time-base cycles scaled by 50.4 MHz / HCLK while the core runs slower.
// The scheduler's events fire as the processor's time passes them; the time
// spent in thread code is counted apart, for the report's load figures.
#pragma once

#include <cstdint>

#include "board.h"
#include "cost_model.h"
#include "cost_spread.h"
#include "flash_cache.h"
#include "memory_map.h"

namespace emu {

class CoreTiming : public sim::DmaPortTiming {
 public:
  CoreTiming(sim::Board& board, Memory& mem, CycleModel model);
  ~CoreTiming() override;
  CoreTiming(const CoreTiming&) = delete;
  CoreTiming& operator=(const CoreTiming&) = delete;

  // How the board model picks its uncertain costs: the nominal figures
  // unless set. Set before the run starts.
  void setCostSpread(const CostSpread& spread);
  const ChipCosts& chipCosts() const { return chip_; }
  bool boardModel() const { return boardModel_; }
  CostModel& costs() { return costs_; }
  const CostModel& costs() const { return costs_; }
  const FlashAccelerator& flash() const { return flash_; }

  // The chip has reset: no block is under way. (The board tells of its
  // reset clocks and flash settings and keeps the DMA timing given to it.)
  void chipReset();

  // ---- time ----
  sim::Cycles now() const { return t_; }
  uint64_t cpuCycles() const { return cpuCycles_; }       // processor clock cycles executed
  sim::Cycles threadTime() const { return threadTime_; }  // time-base cycles spent running thread code
  // Whether the time charged from now on is thread code's (the core runs
  // no handler and is awake); the exception model tells.
  void setThreadRunning(bool on) { threadRunning_ = on; }
  // Advances time by `cycles` processor cycles; runs for every block.
  void charge(uint32_t cycles) {
    cpuCycles_ += cycles;
    const sim::Cycles dt = fullSpeed_ ? cycles : scaledCharge(cycles);
    t_ += dt;
    if (threadRunning_) threadTime_ += dt;
  }
  sim::Cycles toTimeBase(uint32_t cycles) const {
    if (fullSpeed_) return cycles;
    return uint64_t{cycles} * sim::kCyclesPerSecond / hclk_;
  }
  // A sleeping core: time goes on to `t` with no cycle executed (the
  // clock stopped, so the remainder of the HCLK scaling goes with
  // dropScalingRemainder).
  void passTo(sim::Cycles t) {
    if (t > t_) t_ = t;
  }
  void dropScalingRemainder() { frac_ = 0; }

  // ---- the scheduler ----
  // An event is due at the processor's time.
  bool eventDue() const { return t_ >= board_.sched.nextDue(); }
  // Fires the events due up to `t` and brings the board's time there;
  // true when one fired (an interrupt may be pending).
  bool fireDue(sim::Cycles t) { return board_.sched.runUntil(t); }

  // ---- blocks ----
  // At the boundary before the block at `addr`: what the last block owes
  // still (a DSB's wait), and whether `addr` was reached by a taken branch
  // (the ideal model pays its refill here).
  bool blockBoundary(uint32_t addr) {
    settleBarrier();
    const bool branched = addr != prevEnd_;
    if (!boardModel_ && branched) charge(kIdealBranchRefill);
    return branched;
  }
  // Charges the block of `size` bytes at `addr` as it begins (decoded from
  // memory the first time); true when it was decoded now, that is when the
  // engine has just translated it.
  bool beginBlock(uint32_t addr, uint32_t size, bool branched);
  // The block under way, or nullptr after an exception entry or a jump
  // made from outside (the next block is not part of it).
  const BlockInfo* block() const { return cur_; }
  // Execution goes on at `pc` by a jump from outside the code (exception
  // entry and return, reset, a debugger): a block there is a taken branch.
  void jumpedTo(uint32_t pc) {
    prevEnd_ = pc & ~1u;
    cur_ = nullptr;
  }
  // Execution goes on at `addr` with its refill paid: not a taken branch.
  void followsOnAt(uint32_t addr) { prevEnd_ = addr; }
  // The DSB of the block just run held the core until the write buffer had
  // drained: what follows it starts that much later.
  void settleBarrier();
  // An event due inside the block just run: the instruction boundary where
  // it is due (`at`, and its processor cycles from the block's start) when
  // that is before the block's end.
  bool eventInsideLastBlock(sim::Cycles& at, uint32_t& cpuOffset) const;
  // Time goes back to `at` (an instruction boundary inside the block just
  // run, where an exception is taken); the rest of the block is owed, paid
  // when the interrupted code resumes.
  struct Owed {
    sim::Cycles t = 0;
    uint64_t cpu = 0;
  };
  Owed deferRestOfBlock(sim::Cycles at, uint32_t cpuOffset);
  void repay(const Owed& owed);
  // A halt before `pc` inside the block under way: the cycles of its
  // instructions that did not run are given back.
  void rewindTo(uint32_t pc);
  // The time of the access that the block under way makes by its
  // instruction `before` processor cycles from its start.
  sim::Cycles accessTime(uint32_t before) const {
    const sim::Cycles t = blockT_ + toTimeBase(blockLead_ + before + blockBus_);
    return t < board_.sched.now() ? board_.sched.now() : t;
  }

  // ---- the bus ----
  // A register read at `at`: the moment it goes onto the bus (after the
  // write buffer is free); readWait then charges the wait for its data.
  sim::Cycles readIssued(uint32_t addr, sim::Cycles at) { return boardModel_ ? waitForWriteBuffer(addr, at) : at; }
  void readWait(uint32_t addr);
  // A register write at `at` enters the write buffer (once it is free) and
  // drains over the bus while the processor goes on; returns the moment.
  sim::Cycles writeIssued(uint32_t addr, sim::Cycles at);

  // ---- exceptions ----
  // The cycles of the entry into, tail-chain to, return from exception
  // `exc`, and of waking from sleep.
  void chargeEntry(int exc);
  void chargeTailChain(int exc);
  void chargeReturn();
  void chargeWakeUp();

  // DmaPortTiming: a DMA transfer between a peripheral and SRAM.
  sim::Cycles transferCycles(uint64_t peripheral) override;

 private:
  sim::Cycles scaledCharge(uint32_t cycles);
  uint32_t busAccessCycles(uint32_t addr, sim::Cycles at) const;
  uint32_t cpuCyclesFor(sim::Cycles timeBase) const;
  sim::Cycles waitForWriteBuffer(uint32_t addr, sim::Cycles at);
  uint32_t stackingWait() const;
  void maybeFlushCaches();
  uint32_t vectorFetchStall(int exc);
  // What the chip's registers say of the costs, read when the blocks tell
  // of a change: HCLK and the APB prescalers (the clock controller), the
  // flash's wait states, prefetch, caches and power-down in sleep (FLASH_ACR).
  void clocksChanged();
  void flashSettingsChanged();

  sim::Board& board_;
  Memory& mem_;
  CostModel costs_;
  const bool boardModel_;
  FlashAccelerator flash_;
  FlashTiming flashTiming_;
  bool flashSleepPowerDown_ = false;  // FLASH_ACR.SLEEP_PD
  CostSpread spread_;
  ChipCosts chip_;
  uint32_t apbDivider_[2] = {1, 1};  // APB1, APB2: HCLK over PCLK1, PCLK2
  // The write buffer: the last peripheral write entered it at writeAt_ and
  // holds the bus until busFreeAt_ (time-base cycles).
  sim::Cycles writeAt_ = 0;
  sim::Cycles busFreeAt_ = 0;

  // Time.
  sim::Cycles t_ = 0;  // now, for the processor
  uint64_t frac_ = 0;  // remainder of the HCLK scaling, in 1/HCLK of a time-base cycle
  uint32_t hclk_ = 0;
  bool fullSpeed_ = true;  // HCLK is the time base's 50.4 MHz (or unknown): no scaling
  uint64_t cpuCycles_ = 0;
  sim::Cycles threadTime_ = 0;
  bool threadRunning_ = true;

  // The block being executed.
  const BlockInfo* cur_ = nullptr;
  sim::Cycles blockT_ = 0;
  uint32_t blockLead_ = 0;     // stall cycles charged at the block's start (refill excluded)
  uint32_t blockBus_ = 0;      // bus latency of its peripheral reads so far
  bool barrierDue_ = false;    // the block holds a DSB whose wait is not charged yet
  bool prevIndirect_ = false;  // the previous block ended in a branch to a computed target
  uint32_t prevEnd_ = 0;       // fall-through address of the previous block
};

}  // namespace emu
