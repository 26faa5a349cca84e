// The MCU debug component of the STM32L432 (0xE0042000): the device
// identifier and the bits that keep clocks alive in low-power modes or stop
// timers while a debugger halts the core. The register that the SVD calls
// APB2FZR (offset 0x10) is the one the firmware names APB2FZ.
#pragma once

#include <cstdint>

#include "register_block.h"
#include "stm32l432_blocks.h"

namespace sim {

class DbgmcuModel : public RegisterBlock<DbgmcuModel> {
 public:
  // REV_ID 0x1001 (revision Z) in the top half, DEV_ID 0x435 (STM32L43x/L44x).
  static constexpr uint32_t kIdcode = blocks::kDbgmcu.resetOf("IDCODE");

  DbgmcuModel() : RegisterBlock(blocks::kDbgmcu) {}

  // True when the freeze bit of that peripheral ("TIM1", "TIM2", "TIM15",
  // "TIM16", "TIM6", "TIM7", "RTC", "WWDG", "IWDG", "I2C1".."I2C3", "CAN",
  // "LPTIM1", "LPTIM2") is set. An unknown name aborts.
  bool timerFrozenWhenHalted(const char* name) const;
  uint32_t cr() const { return reg(blocks::kDbgmcu.offsetOf("CR")); }

 private:
  friend class RegisterBlock<DbgmcuModel>;
  // Plain storage: IDCODE is read-only, the rest reads back as written.
  uint32_t readReg(uint32_t offset, uint32_t) { return fetch(offset); }
  void writeReg(uint32_t offset, uint64_t value, uint32_t mask) { store(offset, static_cast<uint32_t>(value), mask); }
};

// Built once, in dbgmcu_model.cpp, where the register paths are seen in line.
extern template class RegisterBlock<DbgmcuModel>;

}  // namespace sim
