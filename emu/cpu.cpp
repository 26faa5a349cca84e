#include "cpu.h"

#include <unicorn/unicorn.h>

#include <cstdio>
#include <cstring>

#include "engine_registers.h"
#include "mmio.h"
#include "run_stats.h"

namespace emu {

namespace {

// What sleepUntilWake returns when the chip resets while the core sleeps.
constexpr int kResetNow = -1000;
// QEMU's internal exception numbers as Unicorn's interrupt hook reports them.
constexpr uint32_t kIntrSwi = 2;
constexpr uint32_t kIntrExceptionExit = 8;
// A run ends by a jump here (see Cpu::park): one page of branches to
// themselves, whose first block stops the engine. Ending it with a fetch
// from unmapped memory instead costs Unicorn 2.0.1 some 200 bytes each
// time, never given back: a gigabyte a day at a thousand runs a second.
constexpr uint32_t kParkPage = 0x3FFFF000u;
constexpr uint32_t kParkAddr = 0x3FFFFF00u;

Cpu* self(void* user) { return static_cast<Cpu*>(user); }

void blockCb(uc_engine*, uint64_t addr, uint32_t size, void* user) {
  self(user)->onBlock(static_cast<uint32_t>(addr), size);
}
void wfiCb(uc_engine*, uint64_t addr, uint32_t, void* user) { self(user)->onWfi(static_cast<uint32_t>(addr)); }
void intrCb(uc_engine*, uint32_t intno, void* user) { self(user)->onInterrupt(intno); }
bool ramStoreCb(uc_engine*, uc_mem_type, uint64_t addr, int size, int64_t value, void* user) {
  uint32_t a = static_cast<uint32_t>(addr);
  if (inSram2Code(a)) a = sram2CodeToRam(a);  // the same bytes as at its RAM address
  self(user)->onRamStore(a, static_cast<unsigned>(size), static_cast<uint64_t>(value));
  return true;
}
bool invalidCb(uc_engine*, uc_mem_type type, uint64_t addr, int size, int64_t, void* user) {
  const bool write = type == UC_MEM_WRITE_UNMAPPED || type == UC_MEM_WRITE_PROT;
  self(user)->onInvalidMemory(static_cast<uint32_t>(addr), static_cast<unsigned>(size), write);
  return false;  // the engine stops with the fault; the processor model takes HardFault
}

int ucReg(int index) {
  if (index <= 12) return UC_ARM_REG_R0 + index;
  if (index == 13) return UC_ARM_REG_SP;
  if (index == 14) return UC_ARM_REG_LR;
  return UC_ARM_REG_PC;
}

}  // namespace

Cpu::Cpu(Memory& mem, sim::Board& board, const std::vector<uint32_t>& wfiAddresses, CycleModel model)
    : mem_(mem), board_(board), ram_(mem.ram()), timing_(board, mem, model), boardModel_(model == CycleModel::Board),
      exceptions_(*this, mem, board, timing_) {
  board_.onReset([this](const char* why, uint32_t flags) { requestReset(why, flags); });
  uc_engine* uc = nullptr;
  // UC_MODE_MCLASS would give a Cortex-M33; the M4 is chosen as a model.
  if (uc_open(UC_ARCH_ARM, UC_MODE_THUMB, &uc) != UC_ERR_OK) {
    error_ = "cannot open the Unicorn engine";
    return;
  }
  if (uc_ctl_set_cpu_model(uc, UC_CPU_ARM_CORTEX_M4) != UC_ERR_OK || !mem_.mapInto(uc) || !mapMmio(uc, *this) ||
      !mapParkPage(uc)) {
    error_ = "cannot set up the Cortex-M4 and its memory map";
    uc_close(uc);
    return;
  }
  uc_hook h;
  bool hooked = uc_hook_add(uc, &h, UC_HOOK_BLOCK, reinterpret_cast<void*>(blockCb), this, 1, 0) == UC_ERR_OK;
  hooks_.push_back(h);
  // Stores to RAM (mapped read-only to the engine, see Memory::mapInto);
  // installed before the invalid-access hook, which would otherwise see them first.
  hooked = hooked && uc_hook_add(uc, &h, UC_HOOK_MEM_WRITE_PROT, reinterpret_cast<void*>(ramStoreCb), this, kRamBase,
                                 kRamBase + kRamSize - 1) == UC_ERR_OK;
  hooks_.push_back(h);
  hooked = hooked && uc_hook_add(uc, &h, UC_HOOK_MEM_WRITE_PROT, reinterpret_cast<void*>(ramStoreCb), this,
                                 kSram2CodeBase, kSram2CodeBase + kSram2Size - 1) == UC_ERR_OK;
  hooks_.push_back(h);
  hooked = hooked && uc_hook_add(uc, &h, UC_HOOK_INTR, reinterpret_cast<void*>(intrCb), this, 1, 0) == UC_ERR_OK;
  hooks_.push_back(h);
  hooked =
      hooked && uc_hook_add(uc, &h, UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(invalidCb), this, 1, 0) == UC_ERR_OK;
  hooks_.push_back(h);
  // The engine treats WFI as the end of the run; a code hook on each WFI of
  // the image (found when it was loaded) lets the processor model sleep
  // there instead. A hook bound to one address costs nothing elsewhere.
  if (!hooked) {
    error_ = "cannot install the engine hooks";
    uc_close(uc);
    return;
  }
  uc_ = uc;
  exceptions_.attach(uc_);
  for (uint32_t a : wfiAddresses) hookWfi(a);
}

void Cpu::hookWfi(uint32_t addr) {
  if (!wfiHooked_.insert(addr).second) return;
  uc_hook h;
  if (uc_hook_add(uc_, &h, UC_HOOK_CODE, reinterpret_cast<void*>(wfiCb), this, addr, addr) == UC_ERR_OK)
    hooks_.push_back(h);
  // Code translated before the hook existed would not call it.
  uc_ctl_remove_cache(uc_, addr, addr + 2);
}

void Cpu::busErrorAtNextInstruction(const char* why) {
  // Taken at the next block boundary, down onBlock's slow path.
  busErrorDue_ = true;
  busErrorWhy_ = why;
  exceptions_.checkAtNextBoundary();
}

Cpu::~Cpu() {
  if (uc_) uc_close(uc_);
}

uint32_t Cpu::pc() const {
  uint32_t v = 0;
  if (uc_) uc_reg_read(uc_, UC_ARM_REG_PC, &v);
  return v;
}

void Cpu::writePc(uint32_t pc) { emu::writePc(uc_, pc); }

void Cpu::reset() {
  if (!uc_) return;
  uint32_t sp = 0, pc = 0;
  mem_.read32(0, sp);
  mem_.read32(4, pc);
  uc_reg_write(uc_, UC_ARM_REG_SP, &sp);
  const uint32_t lr = 0xFFFFFFFFu;  // the reset value of LR
  uc_reg_write(uc_, UC_ARM_REG_LR, &lr);
  writePc(pc);
  if ((pc & 1u) == 0) {
    // A reset vector without the Thumb bit faults on the first instruction:
    // HardFault before any handler could be set up locks the core.
    lockup_ = "reset vector without the Thumb bit";
  }
  timing_.jumpedTo(pc);
}

// ---- blocks -----------------------------------------------------------------

bool Cpu::mapParkPage(uc_struct* uc) {
  if (uc_mem_map(uc, kParkPage, 0x1000, UC_PROT_READ | UC_PROT_EXEC) != UC_ERR_OK) return false;
  const std::vector<uint16_t> branchToSelf(0x800, 0xE7FE);  // b .
  return uc_mem_write(uc, kParkPage, branchToSelf.data(), 0x1000) == UC_ERR_OK;
}

void Cpu::onBlock(uint32_t addr, uint32_t size) {
  if (addr == kParkAddr) {
    uc_emu_stop(uc_);
    return;
  }
  // After a stop the engine still announces the next block, which it then
  // leaves unexecuted.
  if (stopRequested_) return;
  const bool branched = timing_.blockBoundary(addr);
  if ((timing_.eventDue() || exceptions_.checkDue()) && atBoundary(addr)) return;
  if (timing_.now() >= end_) {
    // The ideal model has paid the refill for reaching `addr`: the next run
    // resumes there as if it followed on. The board model pays it when the
    // next run starts. Either way where a run is cut changes no timing.
    if (!boardModel_) timing_.followsOnAt(addr);
    park(addr);
    return;
  }
  if (timing_.beginBlock(addr, size, branched)) {
    if (inRam(addr)) ramCode_ = true;
    if (inSram2Code(addr)) sram2Code_ = true;
  }
  memCursor_ = 0;
  memUsed_ = 0;
  accessOrdinal_ = 0;
}

// What waits for a block boundary, in the order the core takes it: a halt
// the debugger asked for, an interrupt that became due inside the last
// block, a reset of the chip, the events due now, a bus error, an
// interrupt. True when the block at `addr` does not run now.
bool Cpu::atBoundary(uint32_t addr) {
  if (haltDue_) {
    // A watched access in the last block, or the stepped instruction done.
    if (debugger_) debugger_->haltedAtBoundary(addr);
    debugHalt(addr, true, !boardModel_);
    return true;
  }
  // A debugger's single step holds interrupts off.
  const int exc = boardModel_ && !stepping_ ? takeInsideLastBlock() : sim::InterruptController::kNone;
  if (stopRequested_) return true;
  if (resetDue_) {
    systemReset();
    return true;
  }
  if (exc != sim::InterruptController::kNone) {
    exceptions_.enter(exc, addr);
    return true;
  }
  fireDue(timing_.now());
  if (stopRequested_) return true;
  if (resetDue_) {
    systemReset();
    return true;
  }
  if (busErrorDue_) {
    // The instruction at `addr` is the one whose bus access fails.
    busErrorDue_ = false;
    busErrorTaken_ = true;
    exceptions_.hardFault(addr, busErrorWhy_);
    return true;
  }
  const int next = stepping_ ? sim::InterruptController::kNone : exceptions_.takeableNow();
  if (next != sim::InterruptController::kNone) {
    exceptions_.enter(next, addr);
    return true;
  }
  return false;
}

// An interrupt that became due while the block just run was executing is
// taken at the instruction where it became due, not at the block's end: the
// events up to that instruction fire, and if one can be taken, time goes
// back to that instruction and the rest of the block is paid when the
// interrupted code resumes. (The rest has in fact run already; the firmware's
// handlers do not look at what thread code does between two instructions.)
int Cpu::takeInsideLastBlock() {
  if (!timing_.block() || busErrorDue_ || sleep_ != Sleep::Awake) return sim::InterruptController::kNone;
  sim::Cycles at = 0;
  uint32_t cpuOffset = 0;
  while (timing_.eventInsideLastBlock(at, cpuOffset)) {
    fireDue(at);
    if (stopRequested_ || resetDue_) return sim::InterruptController::kNone;
    const int exc = exceptions_.takeableNow();
    if (exc == sim::InterruptController::kNone) continue;
    exceptions_.deferRestOfBlock(at, cpuOffset);
    return exc;
  }
  return sim::InterruptController::kNone;
}

void Cpu::park(uint32_t resume) {
  // uc_emu_stop from a hook does not stop at a clean instruction boundary
  // (part of the next block may already have run, with PC left at its
  // start). Sending PC to the park page does: the write abandons the block,
  // the stop at the park block ends the run with nothing of the firmware's
  // run, and the next run starts at `resume` (0: the wake-up of a sleeping
  // core decides).
  resumePc_ = resume;
  parked_ = true;
  stopRequested_ = true;
  stopReason_ = StopReason::TimeLimit;
  writePc(kParkAddr);
}

void Cpu::stopWith(StopReason r) {
  if (!stopRequested_) stopReason_ = r;
  stopRequested_ = true;
  uc_emu_stop(uc_);
}

// ---- accesses inside a block ------------------------------------------------

// The engine does not tell which instruction of a block makes an access;
// the registers are up to date, though. The first memory instruction (from the
// one that made the previous access on) whose address, computed from the
// registers now, covers the access is taken as the one. What was found is
// kept with the block (BlockInfo::learned), so that later runs of it that
// reach the same registers in the same order need no register reads.
uint32_t Cpu::accessPc(uint32_t addr) {
  const BlockInfo* b = timing_.block();
  if (!b || b->memOps.empty()) return b ? b->addr : pc();
  return b->memOps[accessOp(addr)].addr;
}

// The index in the block's memOps (not empty) of the instruction that makes the access.
size_t Cpu::accessOp(uint32_t addr) {
  const std::vector<LearnedAccess>& learned = timing_.block()->learned;
  const uint32_t page = addr >> 10;
  if (accessOrdinal_ < learned.size() && learned[accessOrdinal_].page == page) {
    const size_t k = learned[accessOrdinal_].memIndex;
    memUsed_ = k == memCursor_ && accessOrdinal_ > 0 ? memUsed_ + 1 : 1;
    memCursor_ = k;
    ++accessOrdinal_;
    return k;
  }
  return findAccessOp(addr);
}

size_t Cpu::findAccessOp(uint32_t addr) {
  const std::vector<MemOp>& ops = timing_.block()->memOps;
  std::vector<LearnedAccess>& learned = timing_.block()->learned;
  const uint32_t page = addr >> 10;
  size_t i = memCursor_;
  unsigned used = memUsed_;
  if (i < ops.size() && used >= ops[i].accesses) {
    ++i;
    used = 0;
  }
  size_t found = ops.size();
  for (; i < ops.size(); ++i, used = 0) {
    const MemOp& op = ops[i];
    uint32_t base = 0, index = 0;
    uc_reg_read(uc_, ucReg(op.base), &base);
    uint32_t lo, hi;
    if (op.listDown != 0) {
      const uint32_t span = 4u * op.accesses;
      lo = op.listDown > 0 ? base : base - span;
      hi = lo + span;
    } else {
      uint32_t ea = base;
      if (!op.postIndex) {
        if (op.index >= 0) {
          uc_reg_read(uc_, ucReg(op.index), &index);
          index <<= op.lshift;
          ea = op.subtract ? base - index : base + index;
        }
        ea += static_cast<uint32_t>(op.disp);
      }
      lo = ea;
      hi = ea + 4u * op.accesses;
    }
    if (addr - lo < hi - lo) {
      found = i;
      break;
    }
  }
  if (found == ops.size()) {
    // No instruction fits (an unusual addressing form): the one after the last match.
    found = memCursor_ < ops.size() ? memCursor_ : ops.size() - 1;
    used = memUsed_;
  }
  memCursor_ = found;
  memUsed_ = used + 1;
  if (accessOrdinal_ < learned.size()) learned.resize(accessOrdinal_);
  if (accessOrdinal_ == learned.size() && learned.size() < 64)
    learned.push_back(LearnedAccess{static_cast<uint16_t>(found), page});
  ++accessOrdinal_;
  return found;
}

sim::Cycles Cpu::accessTime(uint32_t addr) {
  const BlockInfo* b = timing_.block();
  if (!b) return timing_.now();
  // The cycles of the block's instructions before the one that makes the access.
  return timing_.accessTime(b->memOps.empty() ? 0 : b->memOps[accessOp(addr)].prefix);
}

sim::Peripheral* Cpu::peripheralAt(uint32_t addr, uint32_t& offset) {
  const sim::AddressMap::Register* r = board_.addressMap.find(addr);
  if (!r) return nullptr;
  offset = r->offset;
  return r->model;
}

uint32_t Cpu::onMmioRead(uint32_t addr, unsigned size) {
  fireDue(timing_.readIssued(addr, accessTime(addr)));
  if (addr == threadReadWatch_ && !exceptions_.active() && stats_) stats_->threadReadCount(timing_.threadTime());
  timing_.readWait(addr);
  uint32_t offset = 0;
  sim::Peripheral* p = peripheralAt(addr, offset);
  if (!p) {
    unclaimed_ = UnclaimedAccessInfo{addr, size, false, timing_.block() ? accessPc(addr) : pc()};
    stopWith(StopReason::UnclaimedAccess);
    return 0;
  }
  return p->read(offset, size);
}

void Cpu::onMmioWrite(uint32_t addr, unsigned size, uint32_t value) {
  fireDue(timing_.writeIssued(addr, accessTime(addr)));
  uint32_t offset = 0;
  sim::Peripheral* p = peripheralAt(addr, offset);
  if (!p) {
    unclaimed_ = UnclaimedAccessInfo{addr, size, true, timing_.block() ? accessPc(addr) : pc()};
    stopWith(StopReason::UnclaimedAccess);
    return;
  }
  p->write(offset, value, size);
  exceptions_.checkAtNextBoundary();  // a write can enable or pend an interrupt
}

void Cpu::onRamStore(uint32_t addr, unsigned size, uint64_t value) {
  // The hook is bound to RAM, so the store starts inside it. The host is
  // little-endian, as the core is.
  const uint32_t off = addr - kRamBase;
  if (size == 4 && off <= kRamSize - 4) {
    const uint32_t v = static_cast<uint32_t>(value);
    std::memcpy(ram_ + off, &v, 4);
  } else if (size == 1) {
    ram_[off] = static_cast<uint8_t>(value);
  } else {
    // Halfwords, and the part inside RAM of a store that runs past its end
    // (which faults on the rest).
    for (unsigned i = 0; i < size && i < sizeof value; ++i)
      if (inRam(addr + i)) ram_[off + i] = static_cast<uint8_t>(value >> (8 * i));
  }
  // Code translated from RAM (never the firmware's) must see the new bytes,
  // and so must code run from SRAM2's code-region address (the firmware's
  // video handlers: written once, by the reset path, before they run).
  if (ramCode_) uc_ctl_remove_cache(uc_, addr, addr + size);
  if (sram2Code_ && addr >= kSram2Base) {
    const uint32_t code = addr - kSram2Base + kSram2CodeBase;
    uc_ctl_remove_cache(uc_, code, code + size);
  }
}

void Cpu::onInvalidMemory(uint32_t addr, unsigned, bool) {
  invalidAddr_ = addr;
  invalidSeen_ = true;
}

// ---- stops and resets ---------------------------------------------------------

void Cpu::lockUp(const std::string& why) {
  lockup_ = why;
  stopWith(StopReason::Lockup);
}

void Cpu::stopUnmodelled(const std::string& what) {
  unmodelled_ = what;
  stopWith(StopReason::Unmodelled);
}

void Cpu::requestReset(const char* why, uint32_t flags) {
  // Called from a model's event: the models cannot be rebuilt from inside
  // one of them, so the reset waits for the next boundary.
  resetDue_ = true;
  resetWhy_ = why;
  resetFlags_ = flags;
  exceptions_.checkAtNextBoundary();
}

void Cpu::resetByDebugger() {
  resetWhy_ = "debugger";
  resetFlags_ = sim::RccModel::kSoftwareResetFlag | sim::RccModel::kPinResetFlag;
  systemReset();
}

void Cpu::systemReset() {
  resetDue_ = false;
  board_.reset(resetWhy_.c_str(), resetFlags_);
  timing_.chipReset();
  // The core as out of reset: thread mode on the main stack, nothing masked,
  // no exception active or pending, awake.
  exceptions_.reset();
  setSleep(Sleep::Awake);
  busErrorDue_ = false;
  reset();
  if (stats_) stats_->boardReset();
  if (afterReset_) afterReset_();
}

void Cpu::onInterrupt(uint32_t intno) {
  const uint32_t pcNow = pc();
  if (intno == kIntrExceptionExit) {
    exceptions_.exceptionReturn(pcNow | 1u);
    return;
  }
  if (intno == kIntrSwi) {
    exceptions_.supervisorCall(pcNow);
    return;
  }
  char why[48];
  std::snprintf(why, sizeof why, "processor exception %u", intno);
  exceptions_.hardFault(pcNow, why);
}

// ---- sleep ------------------------------------------------------------------

// Time jumps from event to event until an exception can be taken; returns it,
// or kNone when the end of the run comes first (the core stays asleep).
int Cpu::sleepUntilWake() {
  sim::Scheduler& s = board_.sched;
  for (;;) {
    if (resetDue_) return kResetNow;
    const int exc = exceptions_.takeableNow();
    if (exc != sim::InterruptController::kNone) return exc;
    const sim::Cycles next = s.nextDue();
    if (next >= end_) {
      timing_.passTo(end_);
      fireDue(timing_.now());
      return sim::InterruptController::kNone;
    }
    timing_.passTo(next);
    timing_.dropScalingRemainder();
    fireDue(timing_.now());
  }
}

void Cpu::wake(int exc) {
  const Sleep was = sleep_;
  // The clock restarts (charged while still asleep: not thread time), and a
  // flash powered down for the sleep powers up again.
  timing_.chargeWakeUp();
  setSleep(Sleep::Awake);
  if (was == Sleep::OnExit)
    exceptions_.tailChain(exc, onExitReturn_);
  else
    exceptions_.enter(exc, wfiResume_);
}

void Cpu::sleepOnExit(uint32_t excReturn) {
  // The core sleeps with the frame still stacked, as if about to return;
  // the next interrupt is entered without stacking.
  setSleep(Sleep::OnExit);
  onExitReturn_ = excReturn;
  const int exc = sleepUntilWake();
  // Otherwise the run ends with the core asleep; the next run wakes it.
  if (exc == kResetNow)
    systemReset();
  else if (exc != sim::InterruptController::kNone)
    wake(exc);
  else
    park(0);
}

void Cpu::onWfi(uint32_t addr) {
  if (stepping_ && debugger_) {
    debugger_->wfiWhileStepping(addr);
    return;
  }
  wfiResume_ = addr + 2;
  if (stats_) stats_->sleeping();
  // WFI does not sleep when an exception is already waiting to be taken.
  setSleep(Sleep::Wfi);
  const int exc = sleepUntilWake();
  // Otherwise the run ends with the core asleep; the next run wakes it and
  // stacks wfiResume_ as the return address.
  if (exc == kResetNow)
    systemReset();
  else if (exc != sim::InterruptController::kNone)
    wake(exc);
  else
    park(0);
}

// ---- the run loop -------------------------------------------------------------

StopReason Cpu::run(sim::Cycles until) {
  if (!uc_) return StopReason::EngineError;
  if (!lockup_.empty()) return StopReason::Lockup;
  if (!unmodelled_.empty()) return StopReason::Unmodelled;
  end_ = until;
  for (;;) {
    stopRequested_ = false;
    if (sleep_ != Sleep::Awake) {
      const int exc = sleepUntilWake();
      if (exc == sim::InterruptController::kNone) return StopReason::TimeLimit;
      if (exc == kResetNow)
        systemReset();
      else
        wake(exc);
      if (stopRequested_) return stopReason_;
    }
    if (timing_.now() >= end_) return StopReason::TimeLimit;
    stopRequested_ = false;
    invalidSeen_ = false;
    // A WFI outside the functions scanned at load time is hooked once a
    // decoded block shows it (the engine ends the run at it meanwhile).
    for (uint32_t a : timing_.costs().takeNewWfi()) hookWfi(a);
    const uint32_t start = pc();
    // The end address 1 can never be a PC: the run ends only by a stop.
    const uc_err err = uc_emu_start(uc_, start | 1u, 1, 0, 0);
    if (parked_) {
      parked_ = false;
      if (resumePc_) writePc(resumePc_);
      if (stopReason_ != StopReason::TimeLimit) return stopReason_;
      continue;
    }
    if (stopRequested_) return stopReason_;
    const uint32_t at = pc();
    switch (err) {
      case UC_ERR_OK:
        // The engine ends a run at a WFI that no hook caught (code outside
        // the image's flash): sleep there.
        wfiResume_ = at;
        setSleep(Sleep::Wfi);
        break;
      case UC_ERR_INSN_INVALID:
        exceptions_.hardFault(at, "undefined instruction");
        break;
      case UC_ERR_READ_UNMAPPED:
      case UC_ERR_WRITE_UNMAPPED:
      case UC_ERR_FETCH_UNMAPPED:
      case UC_ERR_READ_PROT:
      case UC_ERR_WRITE_PROT:
      case UC_ERR_FETCH_PROT:
      case UC_ERR_READ_UNALIGNED:
      case UC_ERR_WRITE_UNALIGNED:
      case UC_ERR_FETCH_UNALIGNED: {
        // The engine leaves PC at the start of the faulting block; the
        // registers tell which of its instructions made the access.
        const uint32_t faultPc = (invalidSeen_ && timing_.block() && err != UC_ERR_FETCH_UNMAPPED && err != UC_ERR_FETCH_PROT)
                                     ? accessPc(invalidAddr_)
                                     : at;
        char why[64];
        std::snprintf(why, sizeof why, "bad access at 0x%08X", invalidAddr_);
        exceptions_.hardFault(faultPc, err == UC_ERR_FETCH_UNMAPPED || err == UC_ERR_FETCH_PROT ? "instruction fetch fault" : why);
        break;
      }
      default:
        error_ = std::string("engine error: ") + uc_strerror(err);
        return StopReason::EngineError;
    }
    if (stopRequested_ && stopReason_ != StopReason::TimeLimit) return stopReason_;
  }
}

}  // namespace emu
