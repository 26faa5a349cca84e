// The power controller of the STM32L432: voltage range (CR1.VOS)
// with its settling flag SR2.VOSF, low-power run (CR1.LPR, SR2.REGLPF), and
// the wake-up, pull-up and pull-down configuration kept as storage.
#pragma once

#include <cstdint>

#include "register_block.h"
#include "scheduler.h"
#include "stm32l432_blocks.h"

namespace sim {

class PwrModel : public RegisterBlock<PwrModel> {
 public:
  // Regulator settling after a range change, and low-power regulator switch.
  static constexpr Cycles kVosSettle = 1008;  // 20 us
  static constexpr Cycles kRegSwitch = 252;   // 5 us

  // Until setScheduler() the flags settle at once (VOSF never reads 1).
  PwrModel() : RegisterBlock(blocks::kPwr) {}

  void setScheduler(const Scheduler& sched) { sched_ = &sched; }

  unsigned voltageRange() const { return kVos.of(reg(kCr1)); }  // 1 or 2
  bool lowPowerRun() const { return (reg(kCr1) & kLpr) != 0; }

 private:
  friend class RegisterBlock<PwrModel>;
  // CR1 by the names of the block's table.
  static constexpr const PeripheralInfo& kInfo = blocks::kPwr;
  static constexpr uint32_t kCr1 = kInfo.offsetOf("CR1");
  static constexpr Field kVos = kInfo.field("CR1", "VOS");
  static constexpr uint32_t kLpr = kInfo.bits("CR1", "LPR");

  uint32_t readReg(uint32_t offset, uint32_t lanes);
  void writeReg(uint32_t offset, uint64_t wide, uint32_t mask);
  Cycles now() const { return sched_ ? sched_->now() : 0; }

  const Scheduler* sched_ = nullptr;
  Cycles vosSettledAt_ = 0;
  Cycles regSwitchedAt_ = 0;
};

// Built once, in pwr_model.cpp, where the register paths are seen in line.
extern template class RegisterBlock<PwrModel>;

}  // namespace sim
