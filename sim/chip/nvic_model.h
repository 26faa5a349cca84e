// The NVIC register block of the Cortex-M4 (0xE000E100..0xE000EF03): set and
// clear enable, set and clear pending, active bits, the 8-bit priority fields
// and the software trigger register. All state lives in the
// InterruptController; this block only maps registers onto it.
#pragma once

#include <cstdint>

#include "interrupt_controller.h"
#include "peripheral.h"

namespace sim {

class NvicModel : public Peripheral {
 public:
  static constexpr uint32_t kBase = 0xE000E100u;
  static constexpr uint32_t kSize = 0xE04u;  // up to and including STIR at 0xE000EF00

  explicit NvicModel(InterruptController& irq);

  uint32_t read(uint32_t offset, unsigned size) override;
  void write(uint32_t offset, uint64_t value, unsigned size) override;

 private:
  uint32_t readWord(uint32_t offset) const;
  // mask: the bits of the word that the access covers (byte lanes).
  void writeWord(uint32_t offset, uint32_t value, uint32_t mask);

  InterruptController& irq_;
};

}  // namespace sim
