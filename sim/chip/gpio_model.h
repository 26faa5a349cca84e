// One GPIO port of the STM32L432 (GPIOA at 0x48000000, B, C, H): mode, output
// type, speed, pull, input and output data, the set/reset registers, the
// configuration lock and the alternate function selection. Whether a pin
// carries a peripheral's signal (the VGA wires, the USART receive lines) is
// worked out from these registers by board_pins.h. IDR shows what the pin would read:
// the output latch for output pins, the pull (or an external level given by
// a test) for inputs, 0 for analog pins.
#pragma once

#include <cstdint>

#include "register_block.h"
#include "stm32l432_blocks.h"

namespace sim {

class GpioModel : public RegisterBlock<GpioModel> {
 public:
  enum Mode { kInput = 0, kOutput = 1, kAlternate = 2, kAnalog = 3 };
  enum Pull { kNoPull = 0, kPullUp = 1, kPullDown = 2 };

  // info: one of blocks::kGpioA, kGpioB, kGpioC, kGpioH (the reset values
  // of the mode, speed and pull registers differ per port).
  explicit GpioModel(const PeripheralInfo& info) : RegisterBlock(info) {}

  // Pin state for tests (pin 0..15).
  Mode mode(int pin) const { return static_cast<Mode>((reg(kModer) >> (2 * pin)) & 3u); }
  unsigned af(int pin) const { return (reg(kAfrl + 4 * (pin / 8)) >> (4 * (pin % 8))) & 0xFu; }
  unsigned speed(int pin) const { return (reg(kOspeedr) >> (2 * pin)) & 3u; }
  Pull pull(int pin) const { return static_cast<Pull>((reg(kPupdr) >> (2 * pin)) & 3u); }
  bool openDrain(int pin) const { return (reg(kOtyper) >> pin) & 1u; }
  bool outputLevel(int pin) const { return (reg(kOdr) >> pin) & 1u; }
  bool locked(int pin) const { return lockActive_ && ((reg(kLckr) >> pin) & 1u); }
  // A level driven onto an input pin from outside; release() leaves it to the pull.
  void drive(int pin, bool level);
  void release(int pin);

 private:
  friend class RegisterBlock<GpioModel>;
  // Offsets of the registers the pin state is read from.
  static constexpr uint32_t kModer = 0x00, kOtyper = 0x04, kOspeedr = 0x08, kPupdr = 0x0C, kOdr = 0x14, kLckr = 0x1C,
                            kAfrl = 0x20;
  uint32_t readReg(uint32_t offset, uint32_t lanes);
  void writeReg(uint32_t offset, uint64_t wide, uint32_t mask);
  uint32_t idr() const;
  // Leaves the fields of locked pins as they were.
  uint32_t keepLocked(uint32_t oldValue, uint32_t newValue, unsigned bitsPerPin) const;

  uint32_t drivenMask_ = 0, drivenLevel_ = 0;
  bool lockActive_ = false;
  int lockStep_ = 0;  // progress of the LCKR write sequence
};

// Built once, in gpio_model.cpp, where the register paths are seen in line.
extern template class RegisterBlock<GpioModel>;

}  // namespace sim
