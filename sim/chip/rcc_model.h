// The reset and clock controller of the STM32L432 (0x40021000) and the clock
// tree its registers give. The board has no HSE crystal (HSE never becomes
// ready) and a 32.768 kHz LSE crystal. Oscillators report ready a short,
// fixed start-up time after they are switched on; the PLL locks only with an
// input that runs. The system clock switch (CFGR.SW) completes when the
// selected source is ready, and CFGR.SWS shows the source in use.
//
// The clock tree's subscribers are told of every change of a frequency at
// the moment it happens: at the register write that makes it, or, for a
// switch that waits for its source (and a USART kernel clock that waits for
// the LSE), at the moment the source becomes ready, an event of its own.
#pragma once

#include <cstdint>

#include "clock_tree.h"
#include "register_block.h"
#include "scheduler.h"
#include "stm32l432_blocks.h"

namespace sim {

class RccModel : public RegisterBlock<RccModel>, public ClockTree {
 public:
  // Start-up times in time-base cycles (at 50.4 MHz: 1 us = 50.4 cycles).
  static constexpr Cycles kMsiStartup = 302;         // 6 us
  static constexpr Cycles kHsiStartup = 202;         // 4 us
  static constexpr Cycles kHsi48Startup = 302;       // 6 us
  static constexpr Cycles kPllLock = 2016;           // 40 us
  static constexpr Cycles kLsiStartup = 6300;        // 125 us
  static constexpr Cycles kLseStartup = 12'600'000;  // 250 ms

  explicit RccModel(Scheduler& sched);
  // The PLL's lock time, which on a chip varies from boot to boot (the
  // emulator's --boot-jitter-cycles adds to kPllLock).
  void setPllLockCycles(Cycles c) {
    pllLock_ = c;
    clocksMayHaveChanged();
  }
  Cycles pllLockCycles() const { return pllLock_; }
  // The reset flags of CSR (what reset the chip). They survive a reset of
  // the chip until software clears them with RMVF.
  static constexpr uint32_t kCsrOffset = blocks::kRcc.offsetOf("CSR");
  static constexpr uint32_t kResetFlagsMask =
      blocks::kRcc.bits("CSR", "FIREWALLRSTF") | blocks::kRcc.bits("CSR", "OBLRSTF") |
      blocks::kRcc.bits("CSR", "PINRSTF") | blocks::kRcc.bits("CSR", "BORRSTF") | blocks::kRcc.bits("CSR", "SFTRSTF") |
      blocks::kRcc.bits("CSR", "IWDGRSTF") | blocks::kRcc.bits("CSR", "WWDGRSTF") | blocks::kRcc.bits("CSR", "LPWRSTF");
  static constexpr uint32_t kIwdgResetFlag = blocks::kRcc.bits("CSR", "IWDGRSTF");
  // SYSRESETREQ, as a debugger's reset.
  static constexpr uint32_t kSoftwareResetFlag = blocks::kRcc.bits("CSR", "SFTRSTF");
  // The chip's own reset drives NRST low too.
  static constexpr uint32_t kPinResetFlag = blocks::kRcc.bits("CSR", "PINRSTF");
  uint32_t resetFlags() const { return reg(kCsrOffset) & kResetFlagsMask; }
  void setResetFlags(uint32_t flags) {
    reg(kCsrOffset) = (reg(kCsrOffset) & ~kResetFlagsMask) | (flags & kResetFlagsMask);
  }

  // ClockTree
  uint32_t sysclkHz() const override;
  uint32_t hclkHz() const override;
  uint32_t pclk1Hz() const override;
  uint32_t pclk2Hz() const override;
  uint32_t timerApb1Hz() const override;
  uint32_t timerApb2Hz() const override;
  // 0 when the selected kernel clock is not running (LSE off).
  uint32_t usart1KernelHz() const override;
  uint32_t usart2KernelHz() const override;
  // Names: "DMA1", "GPIOA", "TIM1", "TIM2", "SPI1", "USART1", "USART2",
  // "PWR", "SYSCFG", ... (the enable fields <name>EN of AHB1ENR..APB2ENR),
  // for tests and tools; the models test the gate the board hands them
  // (gate()). An unknown name is a programming error: it is reported and the
  // process aborts.
  bool clockEnabled(const char* peripheralName) const;
  // The gate of a block's clock-enable bit as its description gives it (the
  // word lives as long as this model); a block without one is always on.
  ClockGate gate(const ClockBit& bit) const {
    if (bit.enableOffset == 0) return ClockGate{};
    return ClockGate{&reg(bit.enableOffset), 1u << bit.bit};
  }

  // For tests and tools.
  uint32_t systemCoreClockHz() const { return hclkHz(); }
  uint32_t msiHz() const;
  // PLL R output (PLLCLK) from the PLLCFGR fields, whether or not it runs.
  uint32_t pllClkHz() const;
  // CFGR.SWS: 0 MSI, 1 HSI16, 2 HSE, 3 PLL.
  unsigned systemClockSource() const { return sws_; }
  bool msiReady() const;
  bool pllReady() const;

 private:
  Cycles pllLock_ = kPllLock;
  uint32_t usartKernelHz(unsigned selection, uint32_t pclkHz) const;
  struct Osc {
    bool on = false;
    Cycles readyAt = kNever;  // moment the ready flag rises while on
  };
  enum OscId { kMsi, kHsi, kHse, kPll, kPllSai1, kLsi, kLse, kHsi48, kOscCount };

  friend class RegisterBlock<RccModel>;
  uint32_t readReg(uint32_t offset, uint32_t lanes = ~0u) const;
  // mask: the bits of the register that the access covers (byte lanes).
  void writeReg(uint32_t offset, uint64_t wide, uint32_t mask);
  // The moment the oscillator's ready flag rises (kNever while it is off or
  // cannot start, such as a PLL without a running input).
  Cycles readyAt(OscId id) const;
  bool ready(OscId id) const { return sched_.now() >= readyAt(id); }
  void switchOn(OscId id, bool on, Cycles startup);
  uint32_t pllInputHz() const;
  Cycles sourceReadyAt(unsigned sw) const;
  bool sourceReady(unsigned sw) const { return sched_.now() >= sourceReadyAt(sw); }
  // Completes a system clock switch whose source has become ready.
  void settleSwitch();
  uint32_t crValue() const;
  // After every write and at the moment a source becomes ready: completes a
  // switch that is due, tells the subscribers of each output whose frequency
  // changed, and arms clockEvent_ for the next change that no write makes.
  void clocksMayHaveChanged();
  Cycles nextClockChange() const;
  static void onClockEvent(void* ctx, Cycles when);

  Scheduler& sched_;
  Osc osc_[kOscCount];
  unsigned sws_ = 0;  // source in use (0 MSI after reset)
  uint32_t published_[kClockCount] = {};  // the frequencies the subscribers were last told of
  Event clockEvent_{&RccModel::onClockEvent, this};
};

// Built once, in rcc_model.cpp, where the register paths are seen in line.
extern template class RegisterBlock<RccModel>;

}  // namespace sim
