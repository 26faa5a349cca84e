// The debugger's side of the emulated core: registers and memory of the
// halted core, breakpoints, watchpoints and single steps.
//
// A breakpoint is an engine code hook bound to its address: it halts the
// core before the instruction runs, by the same way out of the engine as any
// other stop (PC sent to unmapped memory, see Cpu::park). The block's cycles
// were charged when it began; a halt inside it gives back those of the
// instructions that did not run, so that halting does not move the time of
// anything that follows. A single step hooks every instruction until the
// next one begins. The board's time is the processor's: while the core is
// halted nothing runs, so no timer, DMA transfer, serial bit or scan line
// moves either.
#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstring>

#include "cpu.h"

namespace emu {

namespace {

Cpu* self(void* user) { return static_cast<Cpu*>(user); }

void breakpointCb(uc_engine*, uint64_t addr, uint32_t, void* user) {
  self(user)->onBreakpoint(static_cast<uint32_t>(addr));
}
void stepCb(uc_engine*, uint64_t addr, uint32_t, void* user) {
  self(user)->onStepInstruction(static_cast<uint32_t>(addr));
}
void watchedInsnCb(uc_engine*, uint64_t addr, uint32_t, void* user) {
  self(user)->onWatchedInstruction(static_cast<uint32_t>(addr));
}
void ramReadCb(uc_engine*, uc_mem_type, uint64_t addr, int size, int64_t, void* user) {
  self(user)->onRamRead(static_cast<uint32_t>(addr), static_cast<unsigned>(size));
}

int engineReg(CoreReg r) {
  const int i = static_cast<int>(r);
  if (i <= 12) return UC_ARM_REG_R0 + i;
  switch (r) {
    case CoreReg::Sp:
      return UC_ARM_REG_SP;
    case CoreReg::Lr:
      return UC_ARM_REG_LR;
    case CoreReg::Pc:
      return UC_ARM_REG_PC;
    case CoreReg::Xpsr:
      return UC_ARM_REG_XPSR;
    case CoreReg::Msp:
      return UC_ARM_REG_MSP;
    case CoreReg::Psp:
      return UC_ARM_REG_PSP;
    case CoreReg::Primask:
      return UC_ARM_REG_PRIMASK;
    case CoreReg::Basepri:
      return UC_ARM_REG_BASEPRI;
    case CoreReg::Faultmask:
      return UC_ARM_REG_FAULTMASK;
    case CoreReg::Control:
      return UC_ARM_REG_CONTROL;
    default:
      return UC_ARM_REG_INVALID;
  }
}

// The Cortex-M4's flash patch unit has six instruction comparators, its data
// watchpoint unit four comparators.
constexpr size_t kMaxWatchpoints = 4;

}  // namespace

// ---- registers and memory ---------------------------------------------------

uint32_t Cpu::readRegister(CoreReg r) const {
  if (!uc_) return 0;
  if (r == CoreReg::Pc && sleep_ == Sleep::Wfi) return wfiResume_;
  // Asleep on exit, the core is about to return: PC and LR both hold the
  // EXC_RETURN value, which tells a debugger to unwind through the stacked
  // frame to the interrupted code.
  if ((r == CoreReg::Pc || r == CoreReg::Lr) && sleep_ == Sleep::OnExit) return onExitReturn_;
  uint32_t v = 0;
  uc_reg_read(uc_, engineReg(r), &v);
  if (r == CoreReg::Pc) v &= ~1u;
  return v;
}

bool Cpu::writeRegister(CoreReg r, uint32_t value) {
  if (!uc_) return false;
  switch (r) {
    case CoreReg::Pc:
      if (sleep_ != Sleep::Awake) return false;
      writePc(value);
      prevEnd_ = value & ~1u;
      cur_ = nullptr;
      return true;
    case CoreReg::Xpsr: {
      // The flags only: IPSR and EPSR belong to the exception model.
      const uint32_t nzcv = value & 0xF0000000u;
      return uc_reg_write(uc_, UC_ARM_REG_APSR_NZCV, &nzcv) == UC_ERR_OK;
    }
    case CoreReg::Primask:
      primaskByDebugger_ = true;
      irqCheck_ = true;
      value &= 1u;
      return uc_reg_write(uc_, UC_ARM_REG_PRIMASK, &value) == UC_ERR_OK;
    case CoreReg::Basepri:
    case CoreReg::Faultmask:
    case CoreReg::Control:
      // Not modelled: the firmware never changes them, and interrupts are
      // taken by PRIMASK alone.
      return value == readRegister(r);
    default:
      if (engineReg(r) == UC_ARM_REG_INVALID) return false;
      return uc_reg_write(uc_, engineReg(r), &value) == UC_ERR_OK;
  }
}

bool Cpu::debugRead(uint32_t addr, uint8_t* out, size_t n) {
  size_t i = 0;
  while (i < n) {
    const uint32_t a = addr + static_cast<uint32_t>(i);
    if (const uint8_t* p = mem_.hostPtr(a, 1)) {
      out[i++] = *p;
      continue;
    }
    // A register: one bus read of its word for all the bytes asked of it.
    const uint32_t wordAddr = a & ~3u;
    uint32_t w = 0;
    if (!board_.bus.read(wordAddr, 4, w)) return false;
    for (; i < n && ((addr + i) & ~3u) == wordAddr; ++i) out[i] = static_cast<uint8_t>(w >> (8 * ((addr + i) & 3u)));
  }
  return true;
}

bool Cpu::debugWrite(uint32_t addr, const uint8_t* data, size_t n) {
  // Flash is written by programming a new image, not by the debugger.
  for (size_t i = 0; i < n; ++i)
    if (inFlash(addr + i) || addr + i < kFlashSize) return false;
  if (inSram2Code(addr, n)) {
    // The code-region address of SRAM2: the same bytes as at its RAM address.
    std::memcpy(mem_.ram() + (sram2CodeToRam(addr) - kRamBase), data, n);
    uc_ctl_remove_cache(uc_, addr, addr + static_cast<uint32_t>(n));
    return true;
  }
  if (inRam(addr, n)) {
    std::memcpy(mem_.ram() + (addr - kRamBase), data, n);
    if (ramCode_) uc_ctl_remove_cache(uc_, addr, addr + static_cast<uint32_t>(n));
    if (sram2Code_ && addr + n > kSram2Base) uc_ctl_remove_cache(uc_, kSram2CodeBase, kSram2CodeBase + kSram2Size);
    return true;
  }
  for (size_t i = 0; i < n; ++i)
    if (inRam(addr + i)) return false;  // half in RAM, half not: refused whole
  const bool wordLike = (n == 1 || n == 2 || n == 4) && addr % n == 0;
  if (wordLike) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint32_t{data[i]} << (8 * i);
    if (!board_.bus.write(addr, v, static_cast<unsigned>(n))) return false;
  } else {
    for (size_t i = 0; i < n; ++i)
      if (!board_.bus.write(addr + static_cast<uint32_t>(i), data[i], 1)) return false;
  }
  // As after a core write: an interrupt may be enabled or pended, the clock changed.
  irqCheck_ = true;
  setHclk(board_.rcc.hclkHz());
  return true;
}

// ---- breakpoints and watchpoints --------------------------------------------

void Cpu::dropTranslations() {
  // The engine's own flush (UC_CTL_TB_FLUSH) clears its whole code buffer,
  // a gigabyte, and so makes it resident: the process grows by that much at
  // the first watchpoint. Dropping the blocks of the memory that holds code
  // has the same effect on the hooks for the few kilobytes translated.
  uc_mem_region* regions = nullptr;
  uint32_t count = 0;
  if (uc_mem_regions(uc_, &regions, &count) != UC_ERR_OK) return;
  for (uint32_t i = 0; i < count; ++i)
    if (regions[i].perms & UC_PROT_EXEC) uc_ctl_remove_cache(uc_, regions[i].begin, regions[i].end + 1);
  uc_free(regions);
}

bool Cpu::addBreakpoint(uint32_t addr) {
  addr &= ~1u;
  if (!uc_) return false;
  if (breakpoints_.count(addr)) return true;
  uc_hook h;
  if (uc_hook_add(uc_, &h, UC_HOOK_CODE, reinterpret_cast<void*>(breakpointCb), this, addr, addr) != UC_ERR_OK)
    return false;
  // Code translated before the hook existed would not call it.
  uc_ctl_remove_cache(uc_, addr, addr + 2);
  breakpoints_[addr] = h;
  return true;
}

bool Cpu::removeBreakpoint(uint32_t addr) {
  addr &= ~1u;
  auto it = breakpoints_.find(addr);
  if (it == breakpoints_.end()) return false;
  uc_hook_del(uc_, it->second);
  uc_ctl_remove_cache(uc_, addr, addr + 2);
  breakpoints_.erase(it);
  return true;
}

bool Cpu::addWatchpoint(uint32_t addr, uint32_t len, WatchKind kind) {
  if (!uc_ || len == 0 || !inRam(addr, len) || watches_.size() >= kMaxWatchpoints) return false;
  Watch w{addr, len, kind, 0};
  if (kind != WatchKind::Write) {
    // Loads from RAM reach no hook unless one is bound to them; translated
    // code must be made again to call it.
    uc_hook h;
    if (uc_hook_add(uc_, &h, UC_HOOK_MEM_READ, reinterpret_cast<void*>(ramReadCb), this, addr, addr + len - 1) !=
        UC_ERR_OK)
      return false;
    w.readHook = h;
    dropTranslations();
  }
  if (watches_.empty()) {
    uc_hook h;
    if (uc_hook_add(uc_, &h, UC_HOOK_CODE, reinterpret_cast<void*>(watchedInsnCb), this, 1, 0) != UC_ERR_OK) {
      if (w.readHook) uc_hook_del(uc_, w.readHook);
      return false;
    }
    watchHook_ = h;
    dropTranslations();
  }
  watches_.push_back(w);
  return true;
}

bool Cpu::removeWatchpoint(uint32_t addr, uint32_t len, WatchKind kind) {
  auto it = std::find_if(watches_.begin(), watches_.end(),
                         [&](const Watch& w) { return w.addr == addr && w.len == len && w.kind == kind; });
  if (it == watches_.end()) return false;
  if (it->readHook) uc_hook_del(uc_, it->readHook);
  watches_.erase(it);
  if (watches_.empty()) {
    uc_hook_del(uc_, watchHook_);
    watchHook_ = 0;
    watchHit_ = false;
  }
  // Code made with the hooks calls them until it is made again.
  dropTranslations();
  return true;
}

void Cpu::checkWatch(uint32_t addr, unsigned size, bool write) {
  for (const Watch& w : watches_) {
    if (w.kind == (write ? WatchKind::Read : WatchKind::Write)) continue;
    if (addr < w.addr + w.len && w.addr < addr + size) {
      // Halt at the next block boundary (onBlock's slow path).
      watchHit_ = true;
      irqCheck_ = true;
      pendingWatch_ = DebugEvent{DebugEvent::Kind::Watchpoint, std::max(addr, w.addr), w.kind};
      return;
    }
  }
}

void Cpu::onRamRead(uint32_t addr, unsigned size) {
  if (!stopRequested_) checkWatch(addr, size, false);
}

void Cpu::onWatchedInstruction(uint32_t addr) {
  // The instruction after the one that made the watched access.
  if (!watchHit_ || stopRequested_) return;
  watchHit_ = false;
  debugEvent_ = pendingWatch_;
  debugHalt(addr, true, true);
}

void Cpu::onBreakpoint(uint32_t addr) {
  // A step ends after one instruction whatever is there.
  if (stopRequested_ || stepping_) return;
  debugEvent_ = DebugEvent{DebugEvent::Kind::Breakpoint, addr, WatchKind::Write};
  debugHalt(addr, true, true);
}

// ---- halting ------------------------------------------------------------------

void Cpu::rewindTo(uint32_t pc) {
  if (!cur_ || pc - cur_->addr >= cur_->size) return;
  const uint32_t unrun = cur_->cycles - cur_->prefixOf(pc);
  if (unrun == 0) return;
  cpuCycles_ -= unrun;
  const sim::Cycles back = std::min<sim::Cycles>(toTimeBase(unrun), t_ - blockT_);
  t_ -= back;
  if (excStack_.empty() && sleep_ == Sleep::Awake) threadTime_ -= std::min(back, threadTime_);
}

void Cpu::debugHalt(uint32_t at, bool rewind, bool refillPaid) {
  if (rewind) rewindTo(at);
  // With the refill for reaching `at` paid, going on from the halt is not a
  // taken branch; otherwise the next run pays it.
  if (refillPaid) prevEnd_ = at;
  park(at);
  stopReason_ = StopReason::DebugHalt;
}

// ---- single step ----------------------------------------------------------------

bool Cpu::waitForPending() {
  // As asleep with PRIMASK set: time passes until an interrupt is pending.
  sim::Scheduler& s = board_.sched;
  for (;;) {
    if (board_.irq.takeable() != sim::InterruptController::kNone) return true;
    const sim::Cycles next = s.nextDue();
    if (next >= end_) {
      if (end_ > t_) t_ = end_;
      fireDue(t_);
      return false;
    }
    if (next > t_) t_ = next;
    frac_ = 0;
    fireDue(t_);
  }
}

void Cpu::onStepInstruction(uint32_t addr) {
  if (stopRequested_) return;
  if (stepped_++ == 0) {
    // The stepped instruction; the next block boundary halts too (onBlock).
    irqCheck_ = true;
    return;
  }
  debugEvent_ = DebugEvent{DebugEvent::Kind::Step, addr, WatchKind::Write};
  debugHalt(addr, true, true);
}

void Cpu::stepThroughWfi(uint32_t addr) {
  if (stopRequested_) return;
  if (addr != stepFrom_ || stepped_ > 1) {
    // A WFI after the stepped instruction: the step ends before it.
    debugEvent_ = DebugEvent{DebugEvent::Kind::Step, addr, WatchKind::Write};
    debugHalt(addr, true, true);
    return;
  }
  wfiResume_ = addr + 2;
  sleep_ = Sleep::Wfi;
  if (!waitForPending()) {
    park(0);  // still asleep when the run's time is up
    return;
  }
  sleep_ = Sleep::Awake;
  debugEvent_ = DebugEvent{DebugEvent::Kind::Step, addr + 2, WatchKind::Write};
  // The sleep took the time; the rest of the block did not run but its
  // cycles are lost in the sleep, as on any wake-up from this WFI.
  debugHalt(addr + 2, false, true);
}

StopReason Cpu::step(sim::Cycles until) {
  if (!uc_) return StopReason::EngineError;
  if (!lockup_.empty()) return StopReason::Lockup;
  debugEvent_ = DebugEvent{};
  end_ = until;
  if (sleep_ == Sleep::Wfi) {
    if (!waitForPending()) return StopReason::TimeLimit;
    sleep_ = Sleep::Awake;
    writePc(wfiResume_);
    prevEnd_ = wfiResume_;
    cur_ = nullptr;
    debugEvent_ = DebugEvent{DebugEvent::Kind::Step, wfiResume_, WatchKind::Write};
    return StopReason::DebugHalt;
  }
  if (sleep_ == Sleep::OnExit) {
    stopRequested_ = false;
    const int exc = sleepUntilWake();
    if (exc == sim::InterruptController::kNone) return StopReason::TimeLimit;
    wake(exc);
    if (stopRequested_) return stopReason_;
    debugEvent_ = DebugEvent{DebugEvent::Kind::Step, pc(), WatchKind::Write};
    return StopReason::DebugHalt;
  }
  uc_hook h;
  if (uc_hook_add(uc_, &h, UC_HOOK_CODE, reinterpret_cast<void*>(stepCb), this, 1, 0) != UC_ERR_OK)
    return StopReason::EngineError;
  dropTranslations();
  stepping_ = true;
  stepped_ = 0;
  stepFrom_ = pc();
  const StopReason r = run(until);
  stepping_ = false;
  uc_hook_del(uc_, h);
  dropTranslations();
  return r;
}

}  // namespace emu
