// The system configuration controller of the STM32L432: memory
// remap, FPU interrupt and booster bits, EXTI source selection, SRAM2
// control and write protection. Storage with the reset values and the
// register access rules; nothing of it changes the behaviour of the board.
#pragma once

#include <cstdint>

#include "register_block.h"
#include "stm32l432_blocks.h"

namespace sim {

class SyscfgModel : public RegisterBlock<SyscfgModel> {
 public:
  SyscfgModel() : RegisterBlock(blocks::kSyscfg) {}

 private:
  friend class RegisterBlock<SyscfgModel>;
  uint32_t readReg(uint32_t offset, uint32_t lanes);
  void writeReg(uint32_t offset, uint64_t wide, uint32_t mask);

  bool sram2Unlocked_ = false;
  int keyStep_ = 0;
};

// Built once, in syscfg_model.cpp, where the register paths are seen in line.
extern template class RegisterBlock<SyscfgModel>;

}  // namespace sim
