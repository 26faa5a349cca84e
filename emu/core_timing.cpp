#include "core_timing.h"

#include <algorithm>

namespace emu {

CoreTiming::CoreTiming(sim::Board& board, Memory& mem, CycleModel model)
    : board_(board), mem_(mem), costs_(model), boardModel_(model == CycleModel::Board), flash_(kFlashSize) {
  // The board keeps these across a reset of the chip.
  if (boardModel_) {
    board_.spi1.setDmaStartCycles(chip_.dmaStart);
    board_.dma1.setPortTiming(this);
  }
  // The costs follow the clocks and the flash settings: each block tells of
  // its changes (and of its reset values after a reset of the chip),
  // whichever access made them.
  board_.rcc.subscribe(this, sim::Clock::Hclk | sim::Clock::Pclk1 | sim::Clock::Pclk2, [this] { clocksChanged(); });
  board_.flash.onAcrWritten([this] { flashSettingsChanged(); });
  clocksChanged();
  flashSettingsChanged();
}

CoreTiming::~CoreTiming() {
  if (boardModel_) board_.dma1.setPortTiming(nullptr);
  board_.rcc.unsubscribe(this);
  board_.flash.onAcrWritten(nullptr);
}

void CoreTiming::setCostSpread(const CostSpread& spread) {
  spread_ = spread;
  chip_ = ChipCosts::draw(spread_);
  if (boardModel_) board_.spi1.setDmaStartCycles(chip_.dmaStart);
}

void CoreTiming::chipReset() {
  cur_ = nullptr;
  prevIndirect_ = false;
  frac_ = 0;
}

void CoreTiming::clocksChanged() {
  const uint32_t hz = board_.rcc.hclkHz();
  hclk_ = hz;
  fullSpeed_ = hz == sim::kCyclesPerSecond || hz == 0;
  // The APB prescalers as the RCC's CFGR holds them now.
  const uint32_t pclk1 = board_.rcc.pclk1Hz(), pclk2 = board_.rcc.pclk2Hz();
  apbDivider_[0] = pclk1 && hz > pclk1 ? hz / pclk1 : 1;
  apbDivider_[1] = pclk2 && hz > pclk2 ? hz / pclk2 : 1;
}

void CoreTiming::flashSettingsChanged() {
  if (!boardModel_) return;
  flashTiming_ = FlashTiming{board_.flash.latency(), board_.flash.prefetchEnabled(),
                             board_.flash.instructionCacheEnabled(), board_.flash.dataCacheEnabled()};
  flashSleepPowerDown_ = board_.flash.powerDownInSleep();
  flash_.settingsChanged();
}

// ---- time -----------------------------------------------------------------

sim::Cycles CoreTiming::scaledCharge(uint32_t cycles) {
  // 50.4 MHz / HCLK time-base cycles per processor cycle (12.6 at the 4 MHz
  // reset clock): keep the remainder so that no time is lost.
  frac_ += uint64_t{cycles} * sim::kCyclesPerSecond;
  const sim::Cycles dt = frac_ / hclk_;
  frac_ %= hclk_;
  return dt;
}

// Processor cycles that cover `timeBase` cycles of the time base.
uint32_t CoreTiming::cpuCyclesFor(sim::Cycles timeBase) const {
  if (fullSpeed_) return static_cast<uint32_t>(timeBase);
  return static_cast<uint32_t>((timeBase * hclk_ + sim::kCyclesPerSecond - 1) / sim::kCyclesPerSecond);
}

// ---- blocks -----------------------------------------------------------------

bool CoreTiming::beginBlock(uint32_t addr, uint32_t size, bool branched) {
  const BlockInfo* cached = costs_.cached(addr, size);
  const BlockInfo& b = cached ? *cached : costs_.decode(addr, size, mem_.hostPtr(addr, size));
  uint32_t lead = 0;
  if (boardModel_) {
    if (branched) charge(branchRefill(addr, b.firstWide, prevIndirect_));
    if (inFlash(addr)) {
      const uint64_t reads = flash_.literalReads();
      lead = flash_.block(flashTiming_, addr - kFlashBase, size, branched, b.literals, b.flash);
      if (flash_.literalReads() != reads)
        lead += chip_.literalConflict * static_cast<uint32_t>(flash_.literalReads() - reads);
    } else if (b.sram2Literals) {
      lead = chip_.literalConflict * b.sram2Literals;
    }
    prevIndirect_ = b.endsIndirect;
  }
  cur_ = &b;
  blockT_ = t_;
  blockLead_ = lead;
  blockBus_ = 0;
  barrierDue_ = boardModel_ && b.barrierPrefix >= 0;
  prevEnd_ = addr + size;
  charge(b.cycles + lead);
  return cached == nullptr;
}

void CoreTiming::settleBarrier() {
  if (!barrierDue_) return;
  barrierDue_ = false;
  // An exception entered inside the block (a fault) left it before its end.
  if (!cur_) return;
  const sim::Cycles at = blockT_ + toTimeBase(blockLead_ + static_cast<uint32_t>(cur_->barrierPrefix) + blockBus_);
  if (busFreeAt_ > at) charge(cpuCyclesFor(busFreeAt_ - at));
}

bool CoreTiming::eventInsideLastBlock(sim::Cycles& at, uint32_t& cpuOffset) const {
  const sim::Cycles due = board_.sched.nextDue();
  if (!(due < t_ && due >= blockT_)) return false;
  // The instruction boundary of the block at or after `due`.
  const std::vector<uint16_t>& prefix = cur_->prefixAt;
  for (size_t h = 0; h < prefix.size(); ++h) {
    if (h > 0 && prefix[h] == prefix[h - 1]) continue;  // the second halfword of a 32-bit instruction
    const uint32_t c = blockLead_ + prefix[h];
    const sim::Cycles t = blockT_ + toTimeBase(c);
    if (t >= due) {
      cpuOffset = c;
      at = t;
      return t < t_;
    }
  }
  return false;
}

CoreTiming::Owed CoreTiming::deferRestOfBlock(sim::Cycles at, uint32_t cpuOffset) {
  const uint32_t blockCpu = blockLead_ + cur_->cycles + blockBus_;
  const Owed owed{t_ - at, blockCpu > cpuOffset ? blockCpu - cpuOffset : 0};
  if (threadRunning_) threadTime_ -= owed.t;
  t_ = at;
  cpuCycles_ -= owed.cpu;
  return owed;
}

void CoreTiming::repay(const Owed& owed) {
  t_ += owed.t;
  cpuCycles_ += owed.cpu;
  if (threadRunning_) threadTime_ += owed.t;
}

void CoreTiming::rewindTo(uint32_t pc) {
  if (!cur_ || pc - cur_->addr >= cur_->size) return;
  const uint32_t unrun = cur_->cycles - cur_->prefixOf(pc);
  if (unrun == 0) return;
  cpuCycles_ -= unrun;
  const sim::Cycles back = std::min<sim::Cycles>(toTimeBase(unrun), t_ - blockT_);
  t_ -= back;
  if (threadRunning_) threadTime_ -= std::min(back, threadTime_);
}

// ---- the bus ------------------------------------------------------------------

// The bus cycles of a peripheral access at `at` (a read's wait for its data,
// a write's drain from the write buffer).
uint32_t CoreTiming::busAccessCycles(uint32_t addr, sim::Cycles at) const {
  // The APB clocks are HCLK divided: their edges fall on HCLK cycles.
  const uint64_t hclkCycle = fullSpeed_ || hclk_ == 0 ? at : at * hclk_ / sim::kCyclesPerSecond;
  switch (busOf(addr)) {
    case BusKind::Core:
      return 0;
    case BusKind::Ahb:
      return chip_.ahbAccess;
    case BusKind::Apb1:
      return chip_.apbAccess(apbDivider_[0], hclkCycle);
    case BusKind::Apb2:
      return chip_.apbAccess(apbDivider_[1], hclkCycle);
  }
  return 0;
}

// A peripheral access at `at` that finds the write buffer still draining an
// earlier write waits for it; returns the moment it goes onto the bus.
sim::Cycles CoreTiming::waitForWriteBuffer(uint32_t addr, sim::Cycles at) {
  if (busFreeAt_ <= at || busOf(addr) == BusKind::Core) return at;
  const uint32_t stall = cpuCyclesFor(busFreeAt_ - at);
  blockBus_ += stall;
  charge(stall);
  return at + toTimeBase(stall);
}

void CoreTiming::readWait(uint32_t addr) {
  if (!boardModel_) return;
  // The bus bridge holds the processor until the data is back.
  const uint32_t wait = busAccessCycles(addr, board_.sched.now());
  blockBus_ += wait;
  charge(wait);
}

sim::Cycles CoreTiming::writeIssued(uint32_t addr, sim::Cycles at) {
  if (!boardModel_ || busOf(addr) == BusKind::Core) return at;
  at = waitForWriteBuffer(addr, at);
  writeAt_ = at;
  busFreeAt_ = at + toTimeBase(busAccessCycles(addr, at));
  return at;
}

sim::Cycles CoreTiming::transferCycles(uint64_t peripheral) {
  return toTimeBase(chip_.dmaPortOverhead + busAccessCycles(static_cast<uint32_t>(peripheral), board_.sched.now()));
}

// ---- exceptions -------------------------------------------------------------

// The exception's stacking or unstacking at t_ needs the system bus too. A
// write that the block taken apart by the exception made after t_ (see
// deferRestOfBlock) does not count.
uint32_t CoreTiming::stackingWait() const {
  return writeAt_ < t_ && busFreeAt_ > t_ ? cpuCyclesFor(busFreeAt_ - t_) : 0;
}

void CoreTiming::maybeFlushCaches() {
  if (!spread_.nominal() && spread_.flushHere()) flash_.flush();
}

uint32_t CoreTiming::vectorFetchStall(int exc) {
  // The vector is read over I-Code, through the instruction cache. Address 0
  // is flash, as the board boots from it.
  uint32_t at = board_.scb.vectorTable() + 4u * static_cast<uint32_t>(exc);
  if (at < kFlashSize) at += kFlashBase;
  return inFlash(at, 4) ? flash_.fetch(flashTiming_, at - kFlashBase, 4, true) : 0;
}

void CoreTiming::chargeEntry(int exc) {
  if (!boardModel_) {
    charge(kExceptionEntryCycles);
    return;
  }
  charge(stackingWait() + chip_.exceptionEntry);
  maybeFlushCaches();
  charge(vectorFetchStall(exc));
}

void CoreTiming::chargeTailChain(int exc) {
  if (!boardModel_) {
    charge(kTailChainCycles);
    return;
  }
  charge(chip_.tailChain);
  maybeFlushCaches();
  charge(vectorFetchStall(exc));
}

void CoreTiming::chargeReturn() { charge(boardModel_ ? stackingWait() + chip_.exceptionReturn : kExceptionReturnCycles); }

void CoreTiming::chargeWakeUp() {
  // The clock restarts, and a flash powered down for the sleep powers up again.
  if (boardModel_) charge(chip_.wakeUp + (flashSleepPowerDown_ ? chip_.flashPowerUp : 0));
}

}  // namespace emu
