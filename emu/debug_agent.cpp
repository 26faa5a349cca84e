#include "debug_agent.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstring>

namespace emu {

namespace {

DebugAgent* self(void* user) { return static_cast<DebugAgent*>(user); }

void breakpointCb(uc_engine*, uint64_t addr, uint32_t, void* user) {
  self(user)->onBreakpoint(static_cast<uint32_t>(addr));
}
void stepCb(uc_engine*, uint64_t addr, uint32_t, void* user) {
  self(user)->onStepInstruction(static_cast<uint32_t>(addr));
}
void watchedInsnCb(uc_engine*, uint64_t addr, uint32_t, void* user) {
  self(user)->onWatchedInstruction(static_cast<uint32_t>(addr));
}
void watchedAccessCb(uc_engine*, uc_mem_type type, uint64_t addr, int size, int64_t, void* user) {
  uint32_t a = static_cast<uint32_t>(addr);
  if (inSram2Code(a)) a = sram2CodeToRam(a);  // the same bytes as at its RAM address
  self(user)->onWatchedAccess(a, static_cast<unsigned>(size), type == UC_MEM_WRITE);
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

DebugAgent::DebugAgent(Cpu& cpu, Memory& mem) : cpu_(cpu), mem_(mem) { cpu_.attachDebugger(this); }

DebugAgent::~DebugAgent() {
  cpu_.attachDebugger(nullptr);
  uc_engine* uc = cpu_.engine();
  if (!uc) return;
  for (const auto& [addr, h] : breakpoints_) uc_hook_del(uc, h);
  for (const Watch& w : watches_)
    for (size_t h : w.accessHooks) uc_hook_del(uc, h);
  if (watchHook_) uc_hook_del(uc, watchHook_);
}

// ---- registers and memory ---------------------------------------------------

uint32_t DebugAgent::readRegister(CoreReg r) const {
  uc_engine* uc = cpu_.engine();
  if (!uc) return 0;
  if (r == CoreReg::Pc && cpu_.asleepInWfi()) return cpu_.wfiResume();
  // Asleep on exit, the core is about to return: PC and LR both hold the
  // EXC_RETURN value, which tells a debugger to unwind through the stacked
  // frame to the interrupted code.
  if ((r == CoreReg::Pc || r == CoreReg::Lr) && cpu_.asleepOnExit()) return cpu_.onExitReturn();
  uint32_t v = 0;
  uc_reg_read(uc, engineReg(r), &v);
  if (r == CoreReg::Pc) v &= ~1u;
  return v;
}

bool DebugAgent::writeRegister(CoreReg r, uint32_t value) {
  uc_engine* uc = cpu_.engine();
  if (!uc) return false;
  switch (r) {
    case CoreReg::Pc:
      return cpu_.setPcByDebugger(value);
    case CoreReg::Xpsr: {
      // The flags only: IPSR and EPSR belong to the exception model.
      const uint32_t nzcv = value & 0xF0000000u;
      return uc_reg_write(uc, UC_ARM_REG_APSR_NZCV, &nzcv) == UC_ERR_OK;
    }
    case CoreReg::Primask:
      cpu_.primaskWrittenByDebugger();
      value &= 1u;
      return uc_reg_write(uc, UC_ARM_REG_PRIMASK, &value) == UC_ERR_OK;
    case CoreReg::Basepri:
    case CoreReg::Faultmask:
    case CoreReg::Control:
      // Not modelled: the firmware never changes them, and interrupts are
      // taken by PRIMASK alone.
      return value == readRegister(r);
    default:
      if (engineReg(r) == UC_ARM_REG_INVALID) return false;
      return uc_reg_write(uc, engineReg(r), &value) == UC_ERR_OK;
  }
}

bool DebugAgent::debugRead(uint32_t addr, uint8_t* out, size_t n) {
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
    if (!cpu_.board().bus.read(wordAddr, 4, w)) return false;
    for (; i < n && ((addr + i) & ~3u) == wordAddr; ++i) out[i] = static_cast<uint8_t>(w >> (8 * ((addr + i) & 3u)));
  }
  return true;
}

bool DebugAgent::debugWrite(uint32_t addr, const uint8_t* data, size_t n) {
  uc_engine* uc = cpu_.engine();
  // Flash is written by programming a new image, not by the debugger.
  for (size_t i = 0; i < n; ++i)
    if (inFlash(addr + i) || addr + i < kFlashSize) return false;
  if (inSram2Code(addr, n)) {
    // The code-region address of SRAM2: the same bytes as at its RAM address.
    std::memcpy(mem_.ram() + (sram2CodeToRam(addr) - kRamBase), data, n);
    uc_ctl_remove_cache(uc, addr, addr + static_cast<uint32_t>(n));
    return true;
  }
  if (inRam(addr, n)) {
    std::memcpy(mem_.ram() + (addr - kRamBase), data, n);
    if (cpu_.ranCodeFromRam()) uc_ctl_remove_cache(uc, addr, addr + static_cast<uint32_t>(n));
    if (cpu_.ranCodeFromSram2() && addr + n > kSram2Base)
      uc_ctl_remove_cache(uc, kSram2CodeBase, kSram2CodeBase + kSram2Size);
    return true;
  }
  for (size_t i = 0; i < n; ++i)
    if (inRam(addr + i)) return false;  // half in RAM, half not: refused whole
  sim::Bus& bus = cpu_.board().bus;
  const bool wordLike = (n == 1 || n == 2 || n == 4) && addr % n == 0;
  if (wordLike) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint32_t{data[i]} << (8 * i);
    if (!bus.write(addr, v, static_cast<unsigned>(n))) return false;
  } else {
    for (size_t i = 0; i < n; ++i)
      if (!bus.write(addr + static_cast<uint32_t>(i), data[i], 1)) return false;
  }
  cpu_.busWrittenByDebugger();
  return true;
}

// ---- breakpoints and watchpoints --------------------------------------------

void DebugAgent::dropTranslations() {
  // The engine's own flush (UC_CTL_TB_FLUSH) clears its whole code buffer,
  // a gigabyte, and so makes it resident: the process grows by that much at
  // the first watchpoint. Dropping the blocks of the memory that holds code
  // has the same effect on the hooks for the few kilobytes translated.
  uc_engine* uc = cpu_.engine();
  uc_mem_region* regions = nullptr;
  uint32_t count = 0;
  if (uc_mem_regions(uc, &regions, &count) != UC_ERR_OK) return;
  for (uint32_t i = 0; i < count; ++i)
    if (regions[i].perms & UC_PROT_EXEC) uc_ctl_remove_cache(uc, regions[i].begin, regions[i].end + 1);
  uc_free(regions);
}

bool DebugAgent::addBreakpoint(uint32_t addr) {
  addr &= ~1u;
  uc_engine* uc = cpu_.engine();
  if (!uc) return false;
  if (breakpoints_.count(addr)) return true;
  uc_hook h;
  if (uc_hook_add(uc, &h, UC_HOOK_CODE, reinterpret_cast<void*>(breakpointCb), this, addr, addr) != UC_ERR_OK)
    return false;
  // Code translated before the hook existed would not call it.
  uc_ctl_remove_cache(uc, addr, addr + 2);
  breakpoints_[addr] = h;
  return true;
}

bool DebugAgent::removeBreakpoint(uint32_t addr) {
  addr &= ~1u;
  auto it = breakpoints_.find(addr);
  if (it == breakpoints_.end()) return false;
  uc_engine* uc = cpu_.engine();
  uc_hook_del(uc, it->second);
  uc_ctl_remove_cache(uc, addr, addr + 2);
  breakpoints_.erase(it);
  return true;
}

bool DebugAgent::addWatchpoint(uint32_t addr, uint32_t len, WatchKind kind) {
  uc_engine* uc = cpu_.engine();
  if (!uc || len == 0 || !inRam(addr, len) || watches_.size() >= kMaxWatchpoints) return false;
  Watch w{addr, len, kind, {}};
  auto undo = [&] {
    for (size_t h : w.accessHooks) uc_hook_del(uc, h);
    return false;
  };
  auto hookAccesses = [&](int type, uint32_t from) {
    uc_hook h;
    if (uc_hook_add(uc, &h, type, reinterpret_cast<void*>(watchedAccessCb), this, from, from + len - 1) != UC_ERR_OK)
      return false;
    w.accessHooks.push_back(h);
    return true;
  };
  // Loads and stores reach no hook unless one is bound to them; translated
  // code must be made again to call it. A store to SRAM2 through its
  // code-region address writes the same bytes.
  if (kind != WatchKind::Write && !hookAccesses(UC_HOOK_MEM_READ, addr)) return undo();
  if (kind != WatchKind::Read) {
    if (!hookAccesses(UC_HOOK_MEM_WRITE, addr)) return undo();
    if (addr + len > kSram2Base) {
      const uint32_t from = std::max(addr, kSram2Base);
      if (!hookAccesses(UC_HOOK_MEM_WRITE, from - kSram2Base + kSram2CodeBase)) return undo();
    }
  }
  if (watches_.empty()) {
    uc_hook h;
    if (uc_hook_add(uc, &h, UC_HOOK_CODE, reinterpret_cast<void*>(watchedInsnCb), this, 1, 0) != UC_ERR_OK)
      return undo();
    watchHook_ = h;
  }
  dropTranslations();
  watches_.push_back(std::move(w));
  return true;
}

bool DebugAgent::removeWatchpoint(uint32_t addr, uint32_t len, WatchKind kind) {
  auto it = std::find_if(watches_.begin(), watches_.end(),
                         [&](const Watch& w) { return w.addr == addr && w.len == len && w.kind == kind; });
  if (it == watches_.end()) return false;
  uc_engine* uc = cpu_.engine();
  for (size_t h : it->accessHooks) uc_hook_del(uc, h);
  watches_.erase(it);
  if (watches_.empty()) {
    uc_hook_del(uc, watchHook_);
    watchHook_ = 0;
    watchHit_ = false;
    syncBoundaryHalt();
  }
  // Code made with the hooks calls them until it is made again.
  dropTranslations();
  return true;
}

void DebugAgent::onWatchedAccess(uint32_t addr, unsigned size, bool write) {
  if (!write && cpu_.stopping()) return;
  for (const Watch& w : watches_) {
    if (w.kind == (write ? WatchKind::Read : WatchKind::Write)) continue;
    if (addr < w.addr + w.len && w.addr < addr + size) {
      // Halt before the next instruction, or at the next block boundary.
      watchHit_ = true;
      cpu_.haltAtNextBoundary();
      pendingWatch_ = DebugEvent{DebugEvent::Kind::Watchpoint, std::max(addr, w.addr), w.kind};
      return;
    }
  }
}

void DebugAgent::onWatchedInstruction(uint32_t addr) {
  // The instruction after the one that made the watched access.
  if (!watchHit_ || cpu_.stopping()) return;
  watchHit_ = false;
  syncBoundaryHalt();
  halt(pendingWatch_, addr);
}

void DebugAgent::onBreakpoint(uint32_t addr) {
  // A step ends after one instruction whatever is there.
  if (cpu_.stopping() || stepping_) return;
  halt(DebugEvent{DebugEvent::Kind::Breakpoint, addr, WatchKind::Write}, addr);
}

// ---- halting ------------------------------------------------------------------

void DebugAgent::halt(const DebugEvent& event, uint32_t at, bool rewind) {
  event_ = event;
  cpu_.haltAt(at, rewind);
}

void DebugAgent::syncBoundaryHalt() {
  // The core halts at a block boundary while a watched access waits to be
  // told or the stepped instruction has begun.
  if (!watchHit_ && !(stepping_ && stepped_ > 0)) cpu_.cancelHalt();
}

void DebugAgent::haltedAtBoundary(uint32_t addr) {
  // A watched access in the last block, or the stepped instruction done.
  event_ = watchHit_ ? pendingWatch_ : DebugEvent{DebugEvent::Kind::Step, addr, WatchKind::Write};
  watchHit_ = false;
  syncBoundaryHalt();
}

// ---- single step ----------------------------------------------------------------

void DebugAgent::onStepInstruction(uint32_t addr) {
  if (cpu_.stopping()) return;
  if (stepped_++ == 0) {
    // The stepped instruction; the next block boundary halts too.
    cpu_.haltAtNextBoundary();
    return;
  }
  halt(DebugEvent{DebugEvent::Kind::Step, addr, WatchKind::Write}, addr);
}

void DebugAgent::wfiWhileStepping(uint32_t addr) {
  if (cpu_.stopping()) return;
  if (addr != stepFrom_ || stepped_ > 1) {
    // A WFI after the stepped instruction: the step ends before it.
    halt(DebugEvent{DebugEvent::Kind::Step, addr, WatchKind::Write}, addr);
    return;
  }
  if (!cpu_.sleepForStep(addr)) return;
  // The sleep took the time; the rest of the block did not run but its
  // cycles are lost in the sleep, as on any wake-up from this WFI.
  halt(DebugEvent{DebugEvent::Kind::Step, addr + 2, WatchKind::Write}, addr + 2, false);
}

StopReason DebugAgent::step(sim::Cycles until) {
  uc_engine* uc = cpu_.engine();
  if (!uc) return StopReason::EngineError;
  if (cpu_.lockedUp()) return StopReason::Lockup;
  event_ = DebugEvent{};
  if (cpu_.asleepInWfi() || cpu_.asleepOnExit()) {
    uint32_t at = 0;
    const StopReason r = cpu_.stepOutOfSleep(until, at);
    if (r == StopReason::DebugHalt) event_ = DebugEvent{DebugEvent::Kind::Step, at, WatchKind::Write};
    return r;
  }
  uc_hook h;
  if (uc_hook_add(uc, &h, UC_HOOK_CODE, reinterpret_cast<void*>(stepCb), this, 1, 0) != UC_ERR_OK)
    return StopReason::EngineError;
  dropTranslations();
  stepping_ = true;
  cpu_.setStepping(true);
  stepped_ = 0;
  stepFrom_ = cpu_.pc();
  const StopReason r = cpu_.run(until);
  stepping_ = false;
  cpu_.setStepping(false);
  syncBoundaryHalt();
  uc_hook_del(uc, h);
  dropTranslations();
  return r;
}

}  // namespace emu
