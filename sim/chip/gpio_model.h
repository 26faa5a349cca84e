// One GPIO port of the STM32L432 (GPIOA, B, C, H): mode, output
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
  Mode mode(int pin) const { return static_cast<Mode>(ofPin(kMode0, reg(kModer), pin)); }
  unsigned af(int pin) const {
    const int word = pin / kAfPerWord;
    return ofPin(kAf0, reg(kAfrl + (kAfrh - kAfrl) * static_cast<uint32_t>(word)), pin - kAfPerWord * word);
  }
  unsigned speed(int pin) const { return ofPin(kSpeed0, reg(kOspeedr), pin); }
  Pull pull(int pin) const { return static_cast<Pull>(ofPin(kPull0, reg(kPupdr), pin)); }
  bool openDrain(int pin) const { return ofPin(kOt0, reg(kOtyper), pin); }
  bool outputLevel(int pin) const { return ofPin(kOdr0, reg(kOdr), pin); }
  bool locked(int pin) const { return lockActive_ && ofPin(kLck0, reg(kLckr), pin); }
  // A level driven onto an input pin from outside; release() leaves it to the pull.
  void drive(int pin, bool level);
  void release(int pin);

 private:
  friend class RegisterBlock<GpioModel>;
  // The registers by the names of the block's table; every port has
  // GPIOA's registers (only their reset values differ).
  static constexpr const PeripheralInfo& kLayout = blocks::kGpioA;
  static constexpr uint32_t kModer = kLayout.offsetOf("MODER"), kOtyper = kLayout.offsetOf("OTYPER"),
                            kOspeedr = kLayout.offsetOf("OSPEEDR"), kPupdr = kLayout.offsetOf("PUPDR"),
                            kOdr = kLayout.offsetOf("ODR"), kLckr = kLayout.offsetOf("LCKR"),
                            kAfrl = kLayout.offsetOf("AFR[0]"), kAfrh = kLayout.offsetOf("AFR[1]");
  // Pin 0's field of each register with a field per pin; pin n's lies n
  // field widths higher.
  static constexpr Field kMode0 = kLayout.field("MODER", "MODER0"), kOt0 = kLayout.field("OTYPER", "OT0"),
                         kSpeed0 = kLayout.field("OSPEEDR", "OSPEEDR0"), kPull0 = kLayout.field("PUPDR", "PUPDR0"),
                         kOdr0 = kLayout.field("ODR", "ODR0"), kLck0 = kLayout.field("LCKR", "LCK0"),
                         kAf0 = kLayout.field("AFR[0]", "AFRL0");
  static constexpr int kAfPerWord = static_cast<int>(kLayout.row("AFR[0]").fieldCount);
  static constexpr unsigned ofPin(const Field& pin0, uint32_t word, int pin) {
    return (word >> (pin0.lsb + pin0.width * static_cast<unsigned>(pin))) & (pin0.mask() >> pin0.lsb);
  }
  uint32_t readReg(uint32_t offset, uint32_t lanes);
  void writeReg(uint32_t offset, uint64_t wide, uint32_t mask);
  uint32_t idr() const;
  // Leaves the fields of locked pins (pin0 and its like) as they were.
  uint32_t keepLocked(uint32_t oldValue, uint32_t newValue, const Field& pin0) const;

  uint32_t drivenMask_ = 0, drivenLevel_ = 0;
  bool lockActive_ = false;
  int lockStep_ = 0;  // progress of the LCKR write sequence
};

// Built once, in gpio_model.cpp, where the register paths are seen in line.
extern template class RegisterBlock<GpioModel>;

}  // namespace sim
