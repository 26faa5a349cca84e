// The power controller of the STM32L432 (0x40007000): voltage range (CR1.VOS)
// with its settling flag SR2.VOSF, low-power run (CR1.LPR, SR2.REGLPF), and
// the wake-up, pull-up and pull-down configuration kept as storage.
#pragma once

#include <cstdint>

#include "clock_tree.h"
#include "peripheral.h"
#include "scheduler.h"

namespace sim {

class PwrModel : public Peripheral {
 public:
  static constexpr uint32_t kBase = 0x40007000u;
  static constexpr uint32_t kSize = 0x400u;
  // Regulator settling after a range change, and low-power regulator switch.
  static constexpr Cycles kVosSettle = 1008;    // 20 us
  static constexpr Cycles kRegSwitch = 252;     // 5 us

  // Until setScheduler() the flags settle at once (VOSF never reads 1).
  PwrModel();

  uint32_t read(uint32_t offset, unsigned size) override;
  void write(uint32_t offset, uint64_t value, unsigned size) override;

  // Reads give 0 and writes are ignored while the "PWR" clock is off.
  void gateWith(const ClockTree& clocks) { clocks_ = &clocks; }
  void setScheduler(const Scheduler& sched) { sched_ = &sched; }

  unsigned voltageRange() const { return (reg_[0] >> 9) & 3u; }  // CR1.VOS: 1 or 2
  bool lowPowerRun() const { return (reg_[0] & (1u << 14)) != 0; }

 private:
  uint32_t readWord(uint32_t offset) const;
  void writeWord(uint32_t offset, uint32_t value, uint32_t mask);
  Cycles now() const { return sched_ ? sched_->now() : 0; }

  const Scheduler* sched_ = nullptr;
  const ClockTree* clocks_ = nullptr;
  uint32_t reg_[0x60 / 4] = {};
  Cycles vosSettledAt_ = 0;
  Cycles regSwitchedAt_ = 0;
};

}  // namespace sim
