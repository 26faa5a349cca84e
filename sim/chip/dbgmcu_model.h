// The MCU debug component of the STM32L432 (0xE0042000): the device
// identifier and the bits that keep clocks alive in low-power modes or stop
// timers while a debugger halts the core. The register that the SVD calls
// APB2FZR (offset 0x10) is the one the firmware names APB2FZ.
#pragma once

#include <cstdint>

#include "peripheral.h"

namespace sim {

class DbgmcuModel : public Peripheral {
 public:
  static constexpr uint32_t kBase = 0xE0042000u;
  static constexpr uint32_t kSize = 0x400u;
  // REV_ID 0x1001 (revision Z) in the top half, DEV_ID 0x435 (STM32L43x/L44x).
  static constexpr uint32_t kIdcode = 0x10016435u;

  DbgmcuModel();

  uint32_t read(uint32_t offset, unsigned size) override;
  void write(uint32_t offset, uint64_t value, unsigned size) override;

  // True when the freeze bit of that peripheral ("TIM1", "TIM2", "TIM15",
  // "TIM16", "TIM6", "TIM7", "RTC", "WWDG", "IWDG", "I2C1".."I2C3", "CAN1",
  // "LPTIM1", "LPTIM2") is set. An unknown name aborts.
  bool timerFrozenWhenHalted(const char* name) const;
  uint32_t cr() const { return cr_; }

 private:
  uint32_t readWord(uint32_t offset) const;
  void writeWord(uint32_t offset, uint32_t value, uint32_t mask);

  uint32_t cr_ = 0, apb1fzr1_ = 0, apb1fzr2_ = 0, apb2fzr_ = 0;
};

}  // namespace sim
