// The System Control Block of the Cortex-M4 (0xE000ED00..0xE000ED8F): CPUID,
// ICSR, VTOR, AIRCR, SCR, CCR, the system handler priorities and control,
// the fault status and address registers, the feature ID registers and
// CPACR. Exception state lives in the InterruptController; the fault status
// registers live here and are filled by the runner that detects a fault.
#pragma once

#include <cstdint>

#include "interrupt_controller.h"
#include "peripheral.h"

namespace sim {

class ScbModel : public Peripheral {
 public:
  static constexpr uint32_t kBase = 0xE000ED00u;
  static constexpr uint32_t kSize = 0x90u;

  explicit ScbModel(InterruptController& irq);

  uint32_t read(uint32_t offset, unsigned size) override;
  void write(uint32_t offset, uint64_t value, unsigned size) override;

  // For the runner that detects a fault: status bits are ORed in (software
  // clears them by writing ones); the address registers take the address.
  void recordFault(uint32_t cfsrBits, uint32_t hfsrBits) {
    cfsr_ |= cfsrBits;
    hfsr_ |= hfsrBits;
  }
  void setMmfar(uint32_t a) { mmfar_ = a; }
  void setBfar(uint32_t a) { bfar_ = a; }
  uint32_t cfsr() const { return cfsr_; }
  uint32_t hfsr() const { return hfsr_; }
  // AIRCR.SYSRESETREQ was written with a valid key: the runner resets the board.
  bool resetRequested() const { return resetRequested_; }
  uint32_t ccr() const { return ccr_; }

 private:
  uint32_t readWord(uint32_t offset) const;
  void writeWord(uint32_t offset, uint32_t value, uint32_t mask);

  InterruptController& irq_;
  uint32_t ccr_;
  uint32_t cfsr_ = 0, hfsr_ = 0, dfsr_ = 0, mmfar_ = 0, bfar_ = 0, afsr_ = 0;
  bool resetRequested_ = false;
};

}  // namespace sim
