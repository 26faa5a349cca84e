#include "cpu.h"

#include <unicorn/unicorn.h>

#include <cstdio>
#include <cstring>

#include "mmio.h"
#include "run_stats.h"

namespace emu {

namespace {

constexpr int kHardFault = 3;
// What sleepUntilWake returns when the chip resets while the core sleeps.
constexpr int kResetNow = -1000;
constexpr int kSvCall = 11;
constexpr uint32_t kXpsrAlignBit = 1u << 9;    // the frame was realigned to 8 bytes
constexpr uint32_t kXpsrItBits = 0x0600FC00u;  // IT state: an interrupted IT block goes on after return
constexpr uint32_t kExcReturnHandler = 0xFFFFFFF1u;
constexpr uint32_t kExcReturnThreadMsp = 0xFFFFFFF9u;
constexpr uint32_t kExcReturnThreadPsp = 0xFFFFFFFDu;
constexpr uint32_t kExcReturnBasicFrame = 1u << 4;  // clear: the frame holds the floating-point registers
constexpr uint32_t kControlSpsel = 1u << 1;         // the thread runs on the process stack
constexpr uint32_t kControlFpca = 1u << 2;          // a floating-point context is active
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

const int kFrameRegs[] = {UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3, UC_ARM_REG_R12, UC_ARM_REG_LR};

int ucReg(int index) {
  if (index <= 12) return UC_ARM_REG_R0 + index;
  if (index == 13) return UC_ARM_REG_SP;
  if (index == 14) return UC_ARM_REG_LR;
  return UC_ARM_REG_PC;
}

}  // namespace

Cpu::Cpu(Memory& mem, sim::Board& board, const std::vector<uint32_t>& wfiAddresses, CycleModel model)
    : mem_(mem), board_(board), ram_(mem.ram()), timing_(board, mem, model), boardModel_(model == CycleModel::Board) {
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
  for (uint32_t a : wfiAddresses) hookWfi(a);
  timing_.clocksChanged();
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
  // Taken at the next block boundary: irqCheck_ sends onBlock down its slow path.
  busErrorDue_ = true;
  busErrorWhy_ = why;
  irqCheck_ = true;
}

Cpu::~Cpu() {
  if (uc_) uc_close(uc_);
}

uint32_t Cpu::pc() const {
  uint32_t v = 0;
  if (uc_) uc_reg_read(uc_, UC_ARM_REG_PC, &v);
  return v;
}

void Cpu::writePc(uint32_t pc) {
  const uint32_t v = pc | 1u;
  uc_reg_write(uc_, UC_ARM_REG_PC, &v);
}

void Cpu::setIpsr(uint32_t ipsr) {
  // The engine refreshes its handler-mode flag (which decides whether a
  // branch to EXC_RETURN is an exception return) only when the flags are
  // written after IPSR.
  uint32_t xpsr = 0;
  uc_reg_read(uc_, UC_ARM_REG_XPSR, &xpsr);
  uc_reg_write(uc_, UC_ARM_REG_IPSR, &ipsr);
  const uint32_t nzcv = xpsr & 0xF0000000u;
  uc_reg_write(uc_, UC_ARM_REG_APSR_NZCV, &nzcv);
}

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
  timing_.clocksChanged();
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
  if ((timing_.eventDue() || irqCheck_) && atBoundary(addr)) return;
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
    enterException(exc, addr);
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
    hardFault(addr, busErrorWhy_);
    return true;
  }
  const int next = stepping_ ? sim::InterruptController::kNone : takeableNow();
  if (next != sim::InterruptController::kNone) {
    enterException(next, addr);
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
    const int exc = takeableNow();
    if (exc == sim::InterruptController::kNone) continue;
    pendingOwed_ = timing_.deferRestOfBlock(at, cpuOffset);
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
  // The bus map is fixed once the board is built, so what the bus says for
  // an address can be kept: a few dozen registers make nearly all accesses.
  MmioTarget& slot = targets_[((addr >> 2) ^ (addr >> 12)) % kMmioTargets];
  if (slot.addr != addr || !slot.model) {
    sim::Peripheral* p = board_.bus.find(addr);
    if (!p) return nullptr;
    slot = MmioTarget{addr, addr - p->base(), p};
  }
  offset = slot.offset;
  return slot.model;
}

uint32_t Cpu::onMmioRead(uint32_t addr, unsigned size) {
  fireDue(timing_.readIssued(addr, accessTime(addr)));
  if (addr == threadReadWatch_ && excStack_.empty() && stats_) stats_->threadReadCount(timing_.threadTime());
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
  // A write can enable or pend an interrupt, or change the clock (only the
  // clock controller's registers do).
  irqCheck_ = true;
  if (addr - board_.rcc.base() < board_.rcc.size()) timing_.clocksChanged();
  if (addr - board_.flash.base() < board_.flash.size()) timing_.flashSettingsChanged();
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

// ---- exceptions -------------------------------------------------------------

int Cpu::takeableNow() {
  irqCheck_ = false;
  const int exc = board_.irq.takeable();
  if (exc == sim::InterruptController::kNone) return exc;
  // PRIMASK masks everything of configurable priority. Only CPS and MSR
  // change it: until a decoded block holds one, it is known to be clear.
  if (!timing_.costs().primaskWritten() && !primaskByDebugger_) return exc;
  uint32_t primask = 0;
  uc_reg_read(uc_, UC_ARM_REG_PRIMASK, &primask);
  if ((primask & 1u) && board_.irq.priority(exc) >= 0) return sim::InterruptController::kNone;
  return exc;
}

bool Cpu::readVector(int exc, uint32_t& handler) {
  return mem_.read32(board_.irq.vtor + 4u * static_cast<uint32_t>(exc), handler) && (handler & 1u);
}

bool Cpu::enterException(int exc, uint32_t returnAddr) {
  // Stack the basic frame (no floating-point context: the firmware executes
  // no floating-point instruction) on the current stack, 8-byte aligned.
  // A thread on the process stack or with a floating-point context would
  // need the other stack or the extended frame: CONTROL changes only by MSR
  // and by floating-point instructions, so until a block held one it is 0.
  if (excStack_.empty() && (timing_.costs().primaskWritten() || timing_.costs().floatingPointSeen())) {
    uint32_t control = 0;
    uc_reg_read(uc_, UC_ARM_REG_CONTROL, &control);
    if (control & kControlSpsel) {
      unmodelled("exception entry from a thread on the process stack");
      return false;
    }
    if (control & kControlFpca) {
      unmodelled("exception entry with a floating-point context (extended frame)");
      return false;
    }
  }
  uint32_t r[6], xpsr = 0, sp = 0;
  void* vals[6] = {&r[0], &r[1], &r[2], &r[3], &r[4], &r[5]};
  uc_reg_read_batch(uc_, const_cast<int*>(kFrameRegs), vals, 6);
  uc_reg_read(uc_, UC_ARM_REG_XPSR, &xpsr);
  uc_reg_read(uc_, UC_ARM_REG_SP, &sp);
  const uint32_t frame = (sp - 0x20u) & ~7u;
  const uint32_t stackedXpsr = (xpsr & ~kXpsrAlignBit) | ((sp & 4u) ? kXpsrAlignBit : 0u);
  const uint32_t words[8] = {r[0], r[1], r[2], r[3], r[4], r[5], returnAddr & ~1u, stackedXpsr};
  uint8_t* dst = mem_.hostPtr(frame, 32);
  uint32_t handler = 0;
  if (!dst || !inRam(frame, 32)) {
    lockup_ = "stacking fault: SP = " + std::to_string(sp);
    stopWith(StopReason::Lockup);
    return false;
  }
  if (!readVector(exc, handler)) {
    if (exc == kHardFault) {
      lockup_ = "HardFault vector unusable";
      stopWith(StopReason::Lockup);
      return false;
    }
    hardFault(returnAddr, "vector without the Thumb bit");
    return false;
  }
  std::memcpy(dst, words, sizeof words);
  if (xpsr & kXpsrItBits) {
    // A block boundary inside an IT block: the handler starts outside it.
    const uint32_t clean = xpsr & ~kXpsrItBits;
    uc_reg_write(uc_, UC_ARM_REG_XPSR, &clean);
  }
  sp = frame;
  uc_reg_write(uc_, UC_ARM_REG_SP, &sp);
  const uint32_t lr = excStack_.empty() ? kExcReturnThreadMsp : kExcReturnHandler;
  uc_reg_write(uc_, UC_ARM_REG_LR, &lr);
  setIpsr(static_cast<uint32_t>(exc));
  writePc(handler);
  board_.irq.enter(exc);
  excStack_.push_back(exc);
  modeChanged();
  owed_.push_back(pendingOwed_);
  pendingOwed_ = Owed{};
  timing_.chargeEntry(exc);
  handlerStart_ = timing_.cpuCycles();
  timing_.jumpedTo(handler);
  if (stats_) stats_->exceptionEntered(exc, timing_.now());
  return true;
}

void Cpu::tailChain(int exc, uint32_t excReturn) {
  // The frame stays on the stack; the next handler gets the EXC_RETURN that
  // the last one returned with (LR itself may hold anything by now: the
  // return may have been a POP into PC).
  uint32_t handler = 0;
  if (!readVector(exc, handler)) {
    lockup_ = "vector without the Thumb bit";
    stopWith(StopReason::Lockup);
    return;
  }
  // Handler to handler: the engine's handler-mode flag stays as it is, so
  // IPSR alone changes (see setIpsr for the way into handler mode). One
  // call for the three registers (the engine's per-call work is most of
  // the cost); PC last, as the engine leaves the block at a PC write.
  uint32_t ipsr = static_cast<uint32_t>(exc), pc = handler | 1u;
  int regs[3] = {UC_ARM_REG_LR, UC_ARM_REG_IPSR, UC_ARM_REG_PC};
  void* vals[3] = {&excReturn, &ipsr, &pc};
  uc_reg_write_batch(uc_, regs, vals, 3);
  board_.irq.enter(exc);
  excStack_.push_back(exc);
  modeChanged();
  timing_.chargeTailChain(exc);
  handlerStart_ = timing_.cpuCycles();
  timing_.jumpedTo(handler);
  if (stats_) stats_->exceptionEntered(exc, timing_.now());
}

void Cpu::hardFault(uint32_t faultPc, const char* why) {
  if (!excStack_.empty() && excStack_.back() == kHardFault) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "fault inside HardFault at PC=0x%08X (%s)", faultPc, why);
    lockup_ = buf;
    stopWith(StopReason::Lockup);
    return;
  }
  if (hardFaults_++ == 0) {
    hardFaultPc_ = faultPc;
    std::fprintf(stderr, "HardFault at PC=0x%08X (%s)\n", faultPc, why);
  }
  // HardFault is taken from thread or handler alike: its priority is above
  // every configurable one.
  board_.irq.pend(kHardFault);
  enterException(kHardFault, faultPc);
}

void Cpu::unmodelled(const std::string& what) {
  char at[24];
  std::snprintf(at, sizeof at, " at PC=0x%08X", timing_.block() ? timing_.block()->lastInsn : pc());
  unmodelled_ = what + at;
  stopWith(StopReason::Unmodelled);
}

void Cpu::requestReset(const char* why, uint32_t flags) {
  // Called from a model's event: the models cannot be rebuilt from inside
  // one of them, so the reset waits for the next boundary.
  resetDue_ = true;
  resetWhy_ = why;
  resetFlags_ = flags;
  irqCheck_ = true;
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
  excStack_.clear();
  owed_.clear();
  pendingOwed_ = Owed{};
  setSleep(Sleep::Awake);
  primaskByDebugger_ = false;
  busErrorDue_ = false;
  const uint32_t zero = 0, thumb = 1u << 24;
  for (int r : {UC_ARM_REG_PRIMASK, UC_ARM_REG_FAULTMASK, UC_ARM_REG_BASEPRI, UC_ARM_REG_CONTROL})
    uc_reg_write(uc_, r, &zero);
  uc_reg_write(uc_, UC_ARM_REG_XPSR, &thumb);
  setIpsr(0);
  reset();
  irqCheck_ = true;
  if (stats_) stats_->boardReset();
  if (afterReset_) afterReset_();
}

void Cpu::onInterrupt(uint32_t intno) {
  uint32_t pcNow = pc();
  if (intno == kIntrExceptionExit) {
    exceptionReturn(pcNow | 1u);
    return;
  }
  if (intno == kIntrSwi) {
    // SVC: taken at once if its priority allows, else it escalates.
    board_.irq.pend(kSvCall);
    const int exc = takeableNow();
    if (exc == kSvCall) {
      enterException(exc, pcNow);
      return;
    }
    board_.irq.setPendingBit(kSvCall, false);
    hardFault(pcNow, "SVC at a priority that cannot take it");
    return;
  }
  char why[48];
  std::snprintf(why, sizeof why, "processor exception %u", intno);
  hardFault(pcNow, why);
}

void Cpu::exceptionReturn(uint32_t excReturn) {
  // The return was the last instruction of the block that ran before it.
  const uint32_t returnPc = timing_.block() ? timing_.block()->lastInsn : excReturn;
  if (excStack_.empty()) {
    hardFault(returnPc, "exception return in thread mode");
    return;
  }
  timing_.settleBarrier();
  const int exc = excStack_.back();
  if (stats_) stats_->handlerDone(exc, timing_.cpuCycles() - handlerStart_);
  excStack_.pop_back();
  modeChanged();
  board_.irq.exit(exc);
  const bool toThread = excReturn == kExcReturnThreadMsp;
  // Only the basic-frame returns on the main stack are followed: the
  // firmware never uses the process stack or floating-point frames. The
  // chip would take those (a return to the process stack, to a frame with
  // the floating-point registers); the other values are reserved and fault.
  if (!(toThread && excStack_.empty()) && !(excReturn == kExcReturnHandler && !excStack_.empty())) {
    const uint32_t basic = excReturn | kExcReturnBasicFrame;
    const bool chipTakes = ((basic == kExcReturnThreadMsp || basic == kExcReturnThreadPsp) && excStack_.empty()) ||
                           (basic == kExcReturnHandler && !excStack_.empty());
    if (chipTakes) {
      char what[64];
      std::snprintf(what, sizeof what, "exception return with EXC_RETURN 0x%08X", excReturn);
      unmodelled(what);
      return;
    }
    hardFault(returnPc, "invalid EXC_RETURN");
    return;
  }
  fireDue(timing_.now());
  if (stats_) stats_->exceptionReturned(timing_.now(), board_.irq.sleepOnExit(), timing_.threadTime());
  const int next = takeableNow();
  if (next != sim::InterruptController::kNone) {
    tailChain(next, excReturn);
    return;
  }
  if (toThread && board_.irq.sleepOnExit()) {
    // Sleep-on-exit: the core sleeps with the frame still stacked, as if
    // about to return; the next interrupt is entered without stacking.
    setSleep(Sleep::OnExit);
    onExitReturn_ = excReturn;
    const int wakeExc = sleepUntilWake();
    // Otherwise the run ends with the core asleep; the next run wakes it.
    if (wakeExc == kResetNow)
      systemReset();
    else if (wakeExc != sim::InterruptController::kNone)
      wake(wakeExc);
    else
      park(0);
    return;
  }
  timing_.chargeReturn();
  unstack(excReturn);
}

bool Cpu::unstack(uint32_t) {
  uint32_t sp = 0;
  uc_reg_read(uc_, UC_ARM_REG_SP, &sp);
  uint32_t w[8];
  const uint8_t* src = mem_.hostPtr(sp, 32);
  if (!src || !inRam(sp, 32)) {
    lockup_ = "unstacking fault";
    stopWith(StopReason::Lockup);
    return false;
  }
  std::memcpy(w, src, sizeof w);
  void* vals[6] = {&w[0], &w[1], &w[2], &w[3], &w[4], &w[5]};
  uc_reg_write_batch(uc_, const_cast<int*>(kFrameRegs), vals, 6);
  sp += 0x20u + ((w[7] & kXpsrAlignBit) ? 4u : 0u);
  uc_reg_write(uc_, UC_ARM_REG_SP, &sp);
  if (w[7] & kXpsrItBits) {
    const uint32_t restored = w[7] & ~kXpsrAlignBit;
    uc_reg_write(uc_, UC_ARM_REG_XPSR, &restored);
  }
  const uint32_t ipsr = w[7] & 0x1FFu;
  uc_reg_write(uc_, UC_ARM_REG_IPSR, &ipsr);
  const uint32_t nzcv = w[7] & 0xF0000000u;
  uc_reg_write(uc_, UC_ARM_REG_APSR_NZCV, &nzcv);
  writePc(w[6]);
  timing_.jumpedTo(w[6]);
  if (!owed_.empty()) {
    // The rest of the block the exception was taken in.
    timing_.repay(owed_.back());
    owed_.pop_back();
  }
  return true;
}

// ---- sleep ------------------------------------------------------------------

// Time jumps from event to event until an exception can be taken; returns it,
// or kNone when the end of the run comes first (the core stays asleep).
int Cpu::sleepUntilWake() {
  sim::Scheduler& s = board_.sched;
  for (;;) {
    if (resetDue_) return kResetNow;
    const int exc = takeableNow();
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
    tailChain(exc, onExitReturn_);
  else
    enterException(exc, wfiResume_);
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
        hardFault(at, "undefined instruction");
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
        hardFault(faultPc, err == UC_ERR_FETCH_UNMAPPED || err == UC_ERR_FETCH_PROT ? "instruction fetch fault" : why);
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
