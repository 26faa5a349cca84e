// The flash interface registers of the STM32L432. ACR sets the wait states
// and the caches; the emulator's cost model reads latency() and the rest when
// told that ACR was written. The programming registers are kept as storage
// with their reset values and their lock sequences; no flash memory is
// programmed.
#pragma once

#include <cstdint>
#include <functional>

#include "register_block.h"
#include "stm32l432_blocks.h"

namespace sim {

class FlashModel : public RegisterBlock<FlashModel> {
 public:
  FlashModel() : RegisterBlock(blocks::kFlash) {}

  unsigned latency() const { return kLatency.of(reg(kAcr)); }  // wait states
  bool prefetchEnabled() const { return (reg(kAcr) & kPrften) != 0; }
  bool instructionCacheEnabled() const { return (reg(kAcr) & kIcen) != 0; }
  bool dataCacheEnabled() const { return (reg(kAcr) & kDcen) != 0; }
  // The flash is powered down while the core sleeps.
  bool powerDownInSleep() const { return (reg(kAcr) & kSleepPd) != 0; }

  // `written` runs after every write of ACR, which may change any of the
  // above: a user that keeps timing derived from them reads them again then.
  // One user (the processor's cost model); a reset of the chip hands it on.
  void onAcrWritten(std::function<void()> written) { acrWritten_ = std::move(written); }
  std::function<void()> takeAcrUser() { return std::move(acrWritten_); }

 private:
  friend class RegisterBlock<FlashModel>;
  // ACR by the names of the block's table.
  static constexpr const PeripheralInfo& kInfo = blocks::kFlash;
  static constexpr uint32_t kAcr = kInfo.offsetOf("ACR");
  static constexpr Field kLatency = kInfo.field("ACR", "LATENCY");
  static constexpr uint32_t kPrften = kInfo.bits("ACR", "PRFTEN");
  static constexpr uint32_t kIcen = kInfo.bits("ACR", "ICEN");
  static constexpr uint32_t kDcen = kInfo.bits("ACR", "DCEN");
  static constexpr uint32_t kSleepPd = kInfo.bits("ACR", "SLEEP_PD");

  uint32_t readReg(uint32_t offset, uint32_t) { return fetch(offset); }  // the key registers read as 0
  void writeReg(uint32_t offset, uint64_t wide, uint32_t mask);

  int keyStep_ = 0;     // progress of the KEYR unlock sequence
  int optKeyStep_ = 0;  // progress of the OPTKEYR unlock sequence
  std::function<void()> acrWritten_;
};

// Built once, in flash_model.cpp, where the register paths are seen in line.
extern template class RegisterBlock<FlashModel>;

}  // namespace sim
