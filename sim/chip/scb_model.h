// The System Control Block of the Cortex-M4 (0xE000ED00..0xE000ED8F): CPUID,
// ICSR, VTOR, AIRCR, SCR, CCR, the system handler priorities and control,
// the fault status and address registers, the feature ID registers and
// CPACR. The registers are kept here as written; the write hooks hand the
// InterruptController what its decisions need (fault enables, system
// handler priorities, PRIGROUP). Exception state (ICSR, the active and
// pended bits of SHCSR) is the InterruptController's; the fault status
// registers are filled by the runner that detects a fault.
#pragma once

#include <cstdint>

#include "interrupt_controller.h"
#include "register_block.h"
#include "stm32l432_blocks.h"

namespace sim {

class ScbModel : public RegisterBlock<ScbModel> {
 public:
  explicit ScbModel(InterruptController& irq);

  // For the runner that detects a fault: status bits are ORed in (software
  // clears them by writing ones); the address registers take the address.
  void recordFault(uint32_t cfsrBits, uint32_t hfsrBits) {
    reg(blocks::kScb.offsetOf("CFSR")) |= cfsrBits;
    reg(blocks::kScb.offsetOf("HFSR")) |= hfsrBits;
  }
  void setMmfar(uint32_t a) { reg(blocks::kScb.offsetOf("MMFAR")) = a; }
  void setBfar(uint32_t a) { reg(blocks::kScb.offsetOf("BFAR")) = a; }
  uint32_t cfsr() const { return reg(blocks::kScb.offsetOf("CFSR")); }
  uint32_t hfsr() const { return reg(blocks::kScb.offsetOf("HFSR")); }
  // AIRCR.SYSRESETREQ was written with a valid key: the runner resets the board.
  bool resetRequested() const { return resetRequested_; }
  uint32_t ccr() const { return reg(blocks::kScb.offsetOf("CCR")); }
  // Where the vector table is (VTOR), for the runner's exception entry.
  uint32_t vectorTable() const { return reg(kVtor); }
  // SCR: the processor sleeps again on the return to thread mode
  // (SLEEPONEXIT); a sleep is the deep one (SLEEPDEEP).
  bool sleepOnExit() const { return (reg(kScr) & kSleepOnExit) != 0; }
  bool sleepDeep() const { return (reg(kScr) & kSleepDeep) != 0; }

 private:
  friend class RegisterBlock<ScbModel>;
  // VTOR and SCR by the names of the block's table.
  static constexpr uint32_t kVtor = blocks::kScb.offsetOf("VTOR");
  static constexpr uint32_t kScr = blocks::kScb.offsetOf("SCR");
  static constexpr uint32_t kSleepOnExit = blocks::kScb.bits("SCR", "SLEEPONEXIT");
  static constexpr uint32_t kSleepDeep = blocks::kScb.bits("SCR", "SLEEPDEEP");

  uint32_t readReg(uint32_t offset, uint32_t lanes) const;
  void writeReg(uint32_t offset, uint64_t wide, uint32_t mask);

  InterruptController& irq_;
  bool resetRequested_ = false;
};

// Built once, in scb_model.cpp, where the register paths are seen in line.
extern template class RegisterBlock<ScbModel>;

}  // namespace sim
