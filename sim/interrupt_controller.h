// The Armv7-M exception model of the Cortex-M4: pending and active state of
// every exception, priorities from the NVIC IPR fields and the SCB SHPR
// fields, grouping from AIRCR.PRIGROUP, and the sleep bits of SCR. The
// register blocks (nvic_model, scb_model, systick_model) keep their state
// here; the runners ask it what to take next.
//
// Exception numbers: 2 NMI, 3 HardFault, 4 MemManage, 5 BusFault,
// 6 UsageFault, 11 SVCall, 12 DebugMonitor, 14 PendSV, 15 SysTick,
// 16 + n device interrupt n.
#pragma once

#include <cstdint>

#include "irq_lines.h"

namespace sim {

class InterruptController : public IrqLines {
 public:
  static constexpr int kDeviceIrqs = 82;  // STM32L432: IRQ 0..81
  static constexpr int kExceptions = 16 + kDeviceIrqs;
  static constexpr int kNone = 0;

  InterruptController();

  // IrqLines: level of a device line; a rising level sets the pending bit.
  void setLevel(int irqn, bool high) override;
  // Sets an exception pending (SysTick, PendSV, NMI, HardFault, or a device IRQ).
  void pend(int exception);

  // The exception the processor takes now, or kNone: the pending, enabled
  // exception of the highest priority (lowest value; on a tie the lowest
  // number) whose group priority is above the current execution priority.
  int takeable() const;
  // Pending -> active (entry). exit(): active -> inactive; a device line that
  // is still high becomes pending again.
  void enter(int exception);
  void exit(int exception);
  bool anyActive() const { return activeCount_ > 0; }
  int activeCount() const { return activeCount_; }
  bool isActive(int exception) const { return active_[exception]; }
  bool isPending(int exception) const { return pending_[exception]; }
  bool isEnabled(int exception) const;

  // Register state, written and read by the register block models.
  bool enabled[kDeviceIrqs] = {};
  uint8_t ipr[kDeviceIrqs] = {};  // 8-bit priority fields (upper 4 bits implemented)
  uint8_t shpr[16] = {};          // system handler priority fields, by exception number
  uint32_t aircr = 0xFA050000u;   // AIRCR as read back (VECTKEYSTAT in the top half)
  uint32_t scr = 0;               // SCR: SLEEPONEXIT bit 1, SLEEPDEEP bit 2, SEVONPEND bit 4
  uint32_t vtor = 0;
  uint32_t shcsr = 0;
  uint32_t cpacr = 0;

  void setPendingBit(int exception, bool on) { pending_[exception] = on; }
  bool lineLevel(int irqn) const { return level_[irqn]; }

  bool sleepOnExit() const { return (scr & (1u << 1)) != 0; }
  bool sleepDeep() const { return (scr & (1u << 2)) != 0; }
  unsigned priGroup() const { return (aircr >> 8) & 7u; }
  // Priority value of an exception (negative for NMI -2 and HardFault -1).
  int priority(int exception) const;
  // Group (pre-emption) part of a priority under the current PRIGROUP.
  int groupPriority(int exception) const;

 private:
  bool pending_[kExceptions] = {};
  bool active_[kExceptions] = {};
  bool level_[kDeviceIrqs] = {};
  int activeCount_ = 0;
};

}  // namespace sim
