// One GPIO port of the STM32L432 (GPIOA at 0x48000000, B, C, H): mode, output
// type, speed, pull, input and output data, the set/reset registers, the
// configuration lock and the alternate function selection. The pins are not
// connected to anything else of the board: the video and serial signals come
// from the peripheral models directly. IDR shows what the pin would read:
// the output latch for output pins, the pull (or an external level given by
// a test) for inputs, 0 for analog pins.
#pragma once

#include <cstdint>

#include "clock_tree.h"
#include "peripheral.h"

namespace sim {

class GpioModel : public Peripheral {
 public:
  static constexpr uint32_t kSize = 0x400u;
  enum Mode { kInput = 0, kOutput = 1, kAlternate = 2, kAnalog = 3 };
  enum Pull { kNoPull = 0, kPullUp = 1, kPullDown = 2 };

  GpioModel(const char* name, uint32_t base, uint32_t moderReset, uint32_t ospeedrReset, uint32_t pupdrReset);

  uint32_t read(uint32_t offset, unsigned size) override;
  void write(uint32_t offset, uint64_t value, unsigned size) override;

  // Reads give 0 and writes are ignored while this port's clock is off.
  void gateWith(const ClockTree& clocks) { clocks_ = &clocks; }

  // Pin state for tests (pin 0..15).
  Mode mode(int pin) const { return static_cast<Mode>((moder_ >> (2 * pin)) & 3u); }
  unsigned af(int pin) const { return (afr_[pin / 8] >> (4 * (pin % 8))) & 0xFu; }
  unsigned speed(int pin) const { return (ospeedr_ >> (2 * pin)) & 3u; }
  Pull pull(int pin) const { return static_cast<Pull>((pupdr_ >> (2 * pin)) & 3u); }
  bool openDrain(int pin) const { return (otyper_ >> pin) & 1u; }
  bool outputLevel(int pin) const { return (odr_ >> pin) & 1u; }
  bool locked(int pin) const { return lockActive_ && ((lckr_ >> pin) & 1u); }
  // A level driven onto an input pin from outside; release() leaves it to the pull.
  void drive(int pin, bool level);
  void release(int pin);

 private:
  uint32_t readWord(uint32_t offset);
  void writeWord(uint32_t offset, uint32_t value, uint32_t mask);
  uint32_t idr() const;
  bool clockOn() const;
  // Leaves the fields of locked pins as they were.
  uint32_t keepLocked(uint32_t oldValue, uint32_t newValue, unsigned bitsPerPin) const;

  const ClockTree* clocks_ = nullptr;
  uint32_t moder_, otyper_ = 0, ospeedr_, pupdr_, odr_ = 0, lckr_ = 0;
  uint32_t afr_[2] = {0, 0};
  uint32_t ascr_ = 0;
  uint32_t drivenMask_ = 0, drivenLevel_ = 0;
  bool lockActive_ = false;
  int lockStep_ = 0;  // progress of the LCKR write sequence
};

}  // namespace sim
