// The NVIC register block of the Cortex-M4 (0xE000E100..0xE000EF03): set and
// clear enable, set and clear pending, active bits, the 8-bit priority fields
// and the software trigger register. The enables and priorities are kept
// here as written, and handed to the InterruptController decoded on each
// write; pending and active bits are the InterruptController's state.
#pragma once

#include <cstdint>

#include "interrupt_controller.h"
#include "register_block.h"
#include "stm32l432_blocks.h"

namespace sim {

class NvicModel : public RegisterBlock<NvicModel> {
 public:
  explicit NvicModel(InterruptController& irq);

 private:
  friend class RegisterBlock<NvicModel>;
  uint32_t readReg(uint32_t offset, uint32_t lanes) const;
  // mask: the bits of the word that the access covers (byte lanes).
  void writeReg(uint32_t offset, uint64_t wide, uint32_t mask);

  InterruptController& irq_;
};

// Built once, in nvic_model.cpp, where the register paths are seen in line.
extern template class RegisterBlock<NvicModel>;

}  // namespace sim
