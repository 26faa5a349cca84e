// The system configuration controller of the STM32L432 (0x40010000): memory
// remap, FPU interrupt and booster bits, EXTI source selection, SRAM2
// control and write protection. Storage with the reset values and the
// register access rules; nothing of it changes the behaviour of the board.
#pragma once

#include <cstdint>

#include "clock_tree.h"
#include "peripheral.h"

namespace sim {

class SyscfgModel : public Peripheral {
 public:
  static constexpr uint32_t kBase = 0x40010000u;
  static constexpr uint32_t kSize = 0x400u;

  SyscfgModel();

  uint32_t read(uint32_t offset, unsigned size) override;
  void write(uint32_t offset, uint64_t value, unsigned size) override;

  // Reads give 0 and writes are ignored while the "SYSCFG" clock is off.
  void gateWith(const ClockTree& clocks) { clocks_ = &clocks; }

 private:
  uint32_t readWord(uint32_t offset) const;
  void writeWord(uint32_t offset, uint32_t value, uint32_t mask);

  const ClockTree* clocks_ = nullptr;
  uint32_t memrmp_, cfgr1_, exticr_[4], scsr_, cfgr2_, swpr_;
  bool sram2Unlocked_ = false;
  int keyStep_ = 0;
};

}  // namespace sim
