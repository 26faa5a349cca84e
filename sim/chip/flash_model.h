// The flash interface registers of the STM32L432 (0x40022000). ACR sets the
// wait states and the caches; the emulator's cost model reads latency(). The
// programming registers are kept as storage with their reset values and
// their lock sequences; no flash memory is programmed.
#pragma once

#include <cstdint>

#include "register_block.h"
#include "stm32l432_blocks.h"

namespace sim {

class FlashModel : public RegisterBlock<FlashModel> {
 public:
  FlashModel() : RegisterBlock(blocks::kFlash) {}

  unsigned latency() const { return reg(kAcr) & 7u; }  // wait states, ACR.LATENCY
  bool prefetchEnabled() const { return (reg(kAcr) & (1u << 8)) != 0; }
  bool instructionCacheEnabled() const { return (reg(kAcr) & (1u << 9)) != 0; }
  bool dataCacheEnabled() const { return (reg(kAcr) & (1u << 10)) != 0; }
  // ACR.SLEEP_PD: the flash is powered down while the core sleeps.
  bool powerDownInSleep() const { return (reg(kAcr) & (1u << 14)) != 0; }

 private:
  friend class RegisterBlock<FlashModel>;
  static constexpr uint32_t kAcr = 0x00;
  uint32_t readReg(uint32_t offset, uint32_t) { return fetch(offset); }  // the key registers read as 0
  void writeReg(uint32_t offset, uint64_t wide, uint32_t mask);

  int keyStep_ = 0;     // progress of the KEYR unlock sequence
  int optKeyStep_ = 0;  // progress of the OPTKEYR unlock sequence
};

// Built once, in flash_model.cpp, where the register paths are seen in line.
extern template class RegisterBlock<FlashModel>;

}  // namespace sim
