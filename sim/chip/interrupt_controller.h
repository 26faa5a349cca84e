// The Armv7-M exception model of the Cortex-M4: pending and active state of
// every exception, and what it takes next. The registers that program it
// are kept by their blocks (nvic_model: ISER, IPR; scb_model: SHPR, SHCSR,
// AIRCR); their write hooks hand it what it needs of them, decoded: the
// enable and the priority of each exception and the priority grouping. The
// runners ask it what to take next.
//
// Exception numbers: 2 NMI, 3 HardFault, 4 MemManage, 5 BusFault,
// 6 UsageFault, 11 SVCall, 12 DebugMonitor, 14 PendSV, 15 SysTick,
// 16 + n device interrupt n.
//
// Device interrupts are level-sensitive, as the NVIC treats the STM32's
// peripheral lines: a rising line latches the pending bit; the bit stays
// latched if the line drops again before the handler runs; entry clears it;
// a line still high at exit, or when software clears the pending bit (ICPR),
// pends it again at once.
#pragma once

#include <cstdint>

#include "irq_lines.h"

namespace sim {

class InterruptController : public IrqLines {
 public:
  static constexpr int kDeviceIrqs = 82;  // STM32L432: IRQ 0..81
  static constexpr int kExceptions = 16 + kDeviceIrqs;
  static constexpr int kNone = 0;
  static constexpr int kNmi = 2, kHardFault = 3, kMemManage = 4, kBusFault = 5, kUsageFault = 6;
  static constexpr int kSvCall = 11, kDebugMonitor = 12, kPendSv = 14, kSysTick = 15;
  // Execution priority of thread mode with no boost: below every exception.
  static constexpr int kThreadPriority = 256;

  InterruptController();

  // IrqLines: level of a device line; a rising level sets the pending bit.
  void setLevel(int irqn, bool high) override;
  // Sets an exception pending (SysTick, PendSV, NMI, HardFault, or a device IRQ).
  void pend(int exception);
  // Clears a pending bit as software does (ICPR, ICSR.PENDSTCLR/PENDSVCLR);
  // a device line that is still high pends again at once.
  void clearPending(int exception);
  // A synchronous fault (MemManage, BusFault, UsageFault): pends it if it is
  // enabled in SHCSR and can pre-empt now, else escalates to HardFault.
  // Returns the exception that was pended.
  int raiseFault(int exception);

  // The exception the processor takes now, or kNone: the pending, enabled
  // exception of the highest priority (lowest value; on a tie the lowest
  // number) whose group priority is above the current execution priority.
  int takeable() const;
  // The pending, enabled exception of the highest priority whether or not it
  // can pre-empt (ICSR.VECTPENDING), or kNone.
  int highestPending() const;
  // Pending -> active (entry). exit(): active -> inactive; a device line that
  // is still high becomes pending again.
  void enter(int exception);
  void exit(int exception);
  bool anyActive() const { return activeCount_ > 0; }
  bool anyPending() const { return pendingCount_ > 0; }
  int activeCount() const { return activeCount_; }
  bool isActive(int exception) const { return active_[exception]; }
  bool isPending(int exception) const { return pending_[exception]; }
  bool isEnabled(int exception) const {
    return exception >= 0 && exception < kExceptions && enabled_[exception];
  }
  // The exception being handled now (the last one entered that is still
  // active: ICSR.VECTACTIVE), or kNone in thread mode.
  int currentException() const { return activeCount_ > 0 ? stack_[activeCount_ - 1] : kNone; }
  // Group priority below which an exception must be to pre-empt: the
  // highest-priority active exception's group, lowered further by the
  // PRIMASK/FAULTMASK/BASEPRI boosts; kThreadPriority when none applies.
  int executionPriority() const;

  // Derived state, set by the register blocks' write hooks from the
  // registers they keep; until then it holds what their reset values mean
  // (every priority 0, grouping 0, the device lines and the configurable
  // faults disabled).
  // An enable from ISER/ICER (a device line) or SHCSR (MemManage, BusFault,
  // UsageFault); the other system exceptions are always enabled.
  void setEnabled(int exception, bool on);
  // A priority field from IPR (a device line) or SHPR (a system handler);
  // NMI and HardFault keep their fixed priorities.
  void setPriorityField(int exception, uint8_t field);
  // AIRCR.PRIGROUP.
  void setPriorityGrouping(unsigned prigroup) { priGroup_ = prigroup & 7u; }
  unsigned priorityGrouping() const { return priGroup_; }

  // Special registers of the processor, set by the runner that executes
  // MSR/CPS (the firmware itself never masks interrupts).
  bool primask = false;
  bool faultmask = false;
  uint8_t basepri = 0;

  void setPendingBit(int exception, bool on);
  bool lineLevel(int irqn) const { return level_[irqn]; }

  // Priority value of an exception (negative for NMI -2 and HardFault -1).
  int priority(int exception) const { return priority_[exception]; }
  // Group (pre-emption) part of a priority under the current PRIGROUP.
  int groupPriority(int exception) const;

 private:
  int groupOf(int priorityValue) const;

  bool pending_[kExceptions] = {};
  bool active_[kExceptions] = {};
  bool level_[kDeviceIrqs] = {};
  int stack_[kExceptions] = {};  // active exceptions in the order entered
  int activeCount_ = 0;
  int pendingCount_ = 0;
  // Derived from the registers (see setEnabled, setPriorityField,
  // setPriorityGrouping), by exception number.
  bool enabled_[kExceptions] = {};
  int16_t priority_[kExceptions] = {};
  unsigned priGroup_ = 0;
  // The pending bits again, 64 exceptions per word: the search for the
  // next exception to take visits only the pending ones.
  uint64_t pendingMask_[(kExceptions + 63) / 64] = {};
};

}  // namespace sim
