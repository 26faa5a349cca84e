// The flash interface registers of the STM32L432 (0x40022000). ACR sets the
// wait states and the caches; the emulator's cost model reads latency(). The
// programming registers are kept as storage with their reset values and
// their lock sequences; no flash memory is programmed.
#pragma once

#include <cstdint>

#include "peripheral.h"

namespace sim {

class FlashModel : public Peripheral {
 public:
  static constexpr uint32_t kBase = 0x40022000u;
  static constexpr uint32_t kSize = 0x400u;

  FlashModel();

  uint32_t read(uint32_t offset, unsigned size) override;
  void write(uint32_t offset, uint64_t value, unsigned size) override;

  unsigned latency() const { return acr_ & 7u; }  // wait states, ACR.LATENCY
  bool prefetchEnabled() const { return (acr_ & (1u << 8)) != 0; }
  bool instructionCacheEnabled() const { return (acr_ & (1u << 9)) != 0; }
  bool dataCacheEnabled() const { return (acr_ & (1u << 10)) != 0; }

 private:
  uint32_t readWord(uint32_t offset) const;
  void writeWord(uint32_t offset, uint32_t value, uint32_t mask);

  uint32_t acr_, sr_, cr_, eccr_, optr_, pcrop1sr_, pcrop1er_, wrp1ar_, wrp1br_;
  int keyStep_ = 0;     // progress of the KEYR unlock sequence
  int optKeyStep_ = 0;  // progress of the OPTKEYR unlock sequence
};

}  // namespace sim
