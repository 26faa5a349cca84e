// The independent watchdog of the STM32L432 (0x40003000): a 12-bit
// down-counter clocked by the LSI (about 32 kHz) through a prescaler of
// 4 << PR. Writing the start key to KR starts it, counting down from the
// reload value; the refresh key reloads the counter from RLR; the unlock
// key opens PR, RLR and WINR for writing until any other key (the keys are
// in the block's table). When the counter would pass 0, or a refresh comes while the
// counter is still above WINR, the watchdog resets the whole chip. Nothing
// but a reset stops it once started.
//
// A write of PR, RLR or WINR travels to the LSI domain: its SR flag (PVU,
// RVU, WVU) reads 1 for kUpdateLsiPeriods LSI periods. The counter takes a
// new prescaler or reload value at the next refresh (the firmware refreshes
// right after the update lands). The window's own reload on a WINR write
// is not modelled.
//
// While a debugger halts the core the watchdog stands if DBGMCU's
// DBG_IWDG_STOP is set; in the emulator the whole board's time stands then.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "register_block.h"
#include "scheduler.h"
#include "stm32l432_blocks.h"

namespace sim {

class IwdgModel : public RegisterBlock<IwdgModel> {
 public:
  static constexpr uint32_t kLsiHz = blocks::iwdg::kLsiHz;
  static constexpr Cycles kLsiPeriod = kCyclesPerSecond / kLsiHz;  // 1575 time-base cycles
  static constexpr unsigned kUpdateLsiPeriods = 5;
  // cppcheck-suppress duplInheritedMember ; the base reads the model's own trait
  static constexpr bool kWholeWordWrites = true;

  explicit IwdgModel(Scheduler& sched);
  ~IwdgModel() override;
  IwdgModel(const IwdgModel&) = delete;
  IwdgModel& operator=(const IwdgModel&) = delete;

  // Called when the watchdog resets the chip; `why` names the cause.
  void onReset(std::function<void(const char* why)> reset) { reset_ = std::move(reset); }

  bool running() const { return running_; }
  // The counter's value now (RLR at the last reload, counting down).
  uint32_t counter() const;
  // Time-base cycles from a reload to the reset with the settings in force.
  Cycles timeoutCycles() const { return (reloadValue_ + 1) * tickCycles(); }
  // Since the chip's last reset, for the figures: the longest time from the
  // start or a refresh to the next refresh, when that refresh came, and how
  // many refreshes came.
  Cycles longestRefreshGap() const { return longestGap_; }
  Cycles longestGapEnd() const { return longestGapEnd_; }
  uint64_t refreshes() const { return refreshes_; }

 private:
  friend class RegisterBlock<IwdgModel>;
  uint32_t readReg(uint32_t offset, uint32_t lanes);
  void writeReg(uint32_t offset, uint64_t value, uint32_t mask);
  Cycles tickCycles() const { return (Cycles{4} << prescaler_) * kLsiPeriod; }
  void reload();
  void expire(const char* why);
  static void onTimeout(void* ctx, Cycles when);

  Scheduler& sched_;
  std::function<void(const char*)> reset_;
  bool running_ = false;
  bool unlocked_ = false;
  // What the counter runs with since its last reload, and the moment of it.
  uint32_t prescaler_ = 0;
  uint32_t reloadValue_ = blocks::kIwdg.resetOf("RLR");
  Cycles reloadedAt_ = 0;
  Cycles longestGap_ = 0, longestGapEnd_ = 0;
  uint64_t refreshes_ = 0;
  // When each register's last write has reached the LSI domain.
  Cycles prLands_ = 0, rlrLands_ = 0, winrLands_ = 0;
  Event timeout_{&IwdgModel::onTimeout, this};
};

// Built once, in iwdg_model.cpp, where the register paths are seen in line.
extern template class RegisterBlock<IwdgModel>;

}  // namespace sim
