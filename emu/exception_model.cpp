#include "exception_model.h"

#include <cstdio>
#include <cstring>

#include "engine_registers.h"
#include "run_stats.h"

namespace emu {

namespace {

constexpr int kHardFault = 3;
constexpr int kSvCall = 11;
constexpr uint32_t kXpsrAlignBit = 1u << 9;    // the frame was realigned to 8 bytes
constexpr uint32_t kXpsrItBits = 0x0600FC00u;  // IT state: an interrupted IT block goes on after return
constexpr uint32_t kExcReturnHandler = 0xFFFFFFF1u;
constexpr uint32_t kExcReturnThreadMsp = 0xFFFFFFF9u;
constexpr uint32_t kExcReturnThreadPsp = 0xFFFFFFFDu;
constexpr uint32_t kExcReturnBasicFrame = 1u << 4;  // clear: the frame holds the floating-point registers
constexpr uint32_t kControlSpsel = 1u << 1;         // the thread runs on the process stack
constexpr uint32_t kControlFpca = 1u << 2;          // a floating-point context is active

// The basic frame's registers below its return address and xPSR.
const int kFrameRegs[] = {UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3, UC_ARM_REG_R12, UC_ARM_REG_LR};

}  // namespace

ExceptionModel::ExceptionModel(Core& core, Memory& mem, sim::Board& board, CoreTiming& timing)
    : core_(core), mem_(mem), board_(board), timing_(timing) {}

int ExceptionModel::takeableNow() {
  checkDue_ = false;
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

bool ExceptionModel::readVector(int exc, uint32_t& handler) {
  return mem_.read32(board_.scb.vectorTable() + 4u * static_cast<uint32_t>(exc), handler) && (handler & 1u);
}

void ExceptionModel::pushActive(int exc) {
  board_.irq.enter(exc);
  stack_.push_back(exc);
  // Exceptions are entered by an awake core: from now on the time is the handler's.
  timing_.setThreadRunning(false);
}

bool ExceptionModel::enter(int exc, uint32_t returnAddr) {
  // Stack the basic frame (no floating-point context: the firmware executes
  // no floating-point instruction) on the current stack, 8-byte aligned.
  // A thread on the process stack or with a floating-point context would
  // need the other stack or the extended frame: CONTROL changes only by MSR
  // and by floating-point instructions, so until a block held one it is 0.
  if (stack_.empty() && (timing_.costs().primaskWritten() || timing_.costs().floatingPointSeen())) {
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
    core_.lockUp("stacking fault: SP = " + std::to_string(sp));
    return false;
  }
  if (!readVector(exc, handler)) {
    if (exc == kHardFault) {
      core_.lockUp("HardFault vector unusable");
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
  const uint32_t lr = stack_.empty() ? kExcReturnThreadMsp : kExcReturnHandler;
  uc_reg_write(uc_, UC_ARM_REG_LR, &lr);
  setIpsr(uc_, static_cast<uint32_t>(exc));
  writePc(uc_, handler);
  pushActive(exc);
  owed_.push_back(pendingOwed_);
  pendingOwed_ = CoreTiming::Owed{};
  timing_.chargeEntry(exc);
  handlerStart_ = timing_.cpuCycles();
  timing_.jumpedTo(handler);
  if (stats_) stats_->exceptionEntered(exc, timing_.now());
  return true;
}

void ExceptionModel::tailChain(int exc, uint32_t excReturn) {
  // The frame stays on the stack; the next handler gets the EXC_RETURN that
  // the last one returned with (LR itself may hold anything by now: the
  // return may have been a POP into PC).
  uint32_t handler = 0;
  if (!readVector(exc, handler)) {
    core_.lockUp("vector without the Thumb bit");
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
  pushActive(exc);
  timing_.chargeTailChain(exc);
  handlerStart_ = timing_.cpuCycles();
  timing_.jumpedTo(handler);
  if (stats_) stats_->exceptionEntered(exc, timing_.now());
}

void ExceptionModel::hardFault(uint32_t faultPc, const char* why) {
  if (!stack_.empty() && stack_.back() == kHardFault) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "fault inside HardFault at PC=0x%08X (%s)", faultPc, why);
    core_.lockUp(buf);
    return;
  }
  if (hardFaults_++ == 0) {
    hardFaultPc_ = faultPc;
    std::fprintf(stderr, "HardFault at PC=0x%08X (%s)\n", faultPc, why);
  }
  // HardFault is taken from thread or handler alike: its priority is above
  // every configurable one.
  board_.irq.pend(kHardFault);
  enter(kHardFault, faultPc);
}

void ExceptionModel::supervisorCall(uint32_t pc) {
  board_.irq.pend(kSvCall);
  const int exc = takeableNow();
  if (exc == kSvCall) {
    enter(exc, pc);
    return;
  }
  board_.irq.setPendingBit(kSvCall, false);
  hardFault(pc, "SVC at a priority that cannot take it");
}

void ExceptionModel::unmodelled(const std::string& what) {
  uint32_t pc = 0;
  if (timing_.block())
    pc = timing_.block()->lastInsn;
  else
    uc_reg_read(uc_, UC_ARM_REG_PC, &pc);
  char at[24];
  std::snprintf(at, sizeof at, " at PC=0x%08X", pc);
  core_.stopUnmodelled(what + at);
}

void ExceptionModel::exceptionReturn(uint32_t excReturn) {
  // The return was the last instruction of the block that ran before it.
  const uint32_t returnPc = timing_.block() ? timing_.block()->lastInsn : excReturn;
  if (stack_.empty()) {
    hardFault(returnPc, "exception return in thread mode");
    return;
  }
  timing_.settleBarrier();
  const int exc = stack_.back();
  if (stats_) stats_->handlerDone(exc, timing_.cpuCycles() - handlerStart_);
  stack_.pop_back();
  timing_.setThreadRunning(stack_.empty());
  board_.irq.exit(exc);
  const bool toThread = excReturn == kExcReturnThreadMsp;
  // Only the basic-frame returns on the main stack are followed: the
  // firmware never uses the process stack or floating-point frames. The
  // chip would take those (a return to the process stack, to a frame with
  // the floating-point registers); the other values are reserved and fault.
  if (!(toThread && stack_.empty()) && !(excReturn == kExcReturnHandler && !stack_.empty())) {
    const uint32_t basic = excReturn | kExcReturnBasicFrame;
    const bool chipTakes = ((basic == kExcReturnThreadMsp || basic == kExcReturnThreadPsp) && stack_.empty()) ||
                           (basic == kExcReturnHandler && !stack_.empty());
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
  if (stats_) stats_->exceptionReturned(timing_.now(), board_.scb.sleepOnExit(), timing_.threadTime());
  const int next = takeableNow();
  if (next != sim::InterruptController::kNone) {
    tailChain(next, excReturn);
    return;
  }
  if (toThread && board_.scb.sleepOnExit()) {
    core_.sleepOnExit(excReturn);
    return;
  }
  timing_.chargeReturn();
  unstack();
}

bool ExceptionModel::unstack() {
  uint32_t sp = 0;
  uc_reg_read(uc_, UC_ARM_REG_SP, &sp);
  uint32_t w[8];
  const uint8_t* src = mem_.hostPtr(sp, 32);
  if (!src || !inRam(sp, 32)) {
    core_.lockUp("unstacking fault");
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
  writePc(uc_, w[6]);
  timing_.jumpedTo(w[6]);
  if (!owed_.empty()) {
    // The rest of the block the exception was taken in.
    timing_.repay(owed_.back());
    owed_.pop_back();
  }
  return true;
}

void ExceptionModel::reset() {
  stack_.clear();
  owed_.clear();
  pendingOwed_ = CoreTiming::Owed{};
  primaskByDebugger_ = false;
  const uint32_t zero = 0, thumb = 1u << 24;
  for (int r : {UC_ARM_REG_PRIMASK, UC_ARM_REG_FAULTMASK, UC_ARM_REG_BASEPRI, UC_ARM_REG_CONTROL})
    uc_reg_write(uc_, r, &zero);
  uc_reg_write(uc_, UC_ARM_REG_XPSR, &thumb);
  setIpsr(uc_, 0);
  checkDue_ = true;
}

}  // namespace emu
