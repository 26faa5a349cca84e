#include "gpio_model.h"

#include "register_block_impl.h"

namespace sim {

namespace {
constexpr const PeripheralInfo& kLayout = blocks::kGpioA;
constexpr uint32_t kIdr = kLayout.offsetOf("IDR");
constexpr uint32_t kBsrr = kLayout.offsetOf("BSRR");
constexpr uint32_t kBrr = kLayout.offsetOf("BRR");

constexpr int kPins = static_cast<int>(kLayout.row("ODR").fieldCount);
constexpr uint32_t kPinBits = kLayout.row("ODR").bits();  // one bit per pin, as in ODR
constexpr unsigned kResetShift = kLayout.field("BSRR", "BR0").lsb;  // BSRR: BRn above BSn
constexpr uint32_t kLckk = kLayout.bits("LCKR", "LCKK");
constexpr uint32_t kLckPins = kLayout.row("LCKR").bits() & ~kLckk;
}  // namespace

void GpioModel::drive(int pin, bool level) {
  drivenMask_ |= 1u << pin;
  drivenLevel_ = (drivenLevel_ & ~(1u << pin)) | (uint32_t(level) << pin);
}

void GpioModel::release(int pin) { drivenMask_ &= ~(1u << pin); }

uint32_t GpioModel::idr() const {
  uint32_t v = 0;
  for (int pin = 0; pin < kPins; ++pin) {
    bool level = false;
    switch (mode(pin)) {
      case kOutput:
        // An open-drain output that is released reads what the pin sees.
        level = outputLevel(pin) && !(openDrain(pin) && (drivenMask_ >> pin & 1u) && !(drivenLevel_ >> pin & 1u));
        break;
      case kAnalog:
        level = false;  // the input Schmitt trigger is off
        break;
      default:
        if (drivenMask_ >> pin & 1u)
          level = drivenLevel_ >> pin & 1u;
        else
          level = pull(pin) == kPullUp;
        break;
    }
    if (level) v |= 1u << pin;
  }
  return v;
}

uint32_t GpioModel::keepLocked(uint32_t oldValue, uint32_t newValue, const Field& pin0) const {
  if (!lockActive_) return newValue;
  uint32_t keep = 0;
  for (int pin = 0; pin < kPins; ++pin)
    if (ofPin(kLck0, reg(kLckr), pin)) keep |= pin0.mask() << (pin0.width * pin);
  return (oldValue & keep) | (newValue & ~keep);
}

uint32_t GpioModel::readReg(uint32_t offset, uint32_t) {
  switch (offset) {
    case kIdr:
      return idr();
    case kLckr:
      // The last step of the lock sequence is this read (LCKK then reads 1).
      if (lockStep_ == 3) {
        lockActive_ = true;
        lockStep_ = 0;
      }
      return reg(kLckr) | (lockActive_ ? kLckk : 0);
    case kBsrr:
    case kBrr:
      return 0;  // write-only
    default:
      return fetch(offset);
  }
}

void GpioModel::writeReg(uint32_t offset, uint64_t wide, uint32_t mask) {
  const uint32_t value = static_cast<uint32_t>(wide);
  switch (offset) {
    case kModer:
    case kOtyper:
    case kOspeedr:
    case kPupdr: {
      const Field& pin0 = offset == kModer ? kMode0 : offset == kOtyper ? kOt0 : offset == kOspeedr ? kSpeed0 : kPull0;
      const uint32_t old = reg(offset);
      reg(offset) = keepLocked(old, store(offset, value, mask), pin0);
      break;
    }
    case kBsrr:
      reg(kOdr) &= ~(value >> kResetShift);
      reg(kOdr) |= value & kPinBits;
      break;
    case kBrr:
      reg(kOdr) &= ~(value & kPinBits);
      break;
    case kLckr: {
      // Sequence: write LCKK=1 + LCK, write LCKK=0 + LCK, write LCKK=1 + LCK,
      // read; LCK[15:0] may not change during it. Once locked, nothing
      // changes until reset.
      if (lockActive_) break;
      const uint32_t old = reg(kLckr);
      const uint32_t v = store(kLckr, value, mask);
      const uint32_t pins = v & kLckPins;
      const bool key = (v & kLckk) != 0;
      if (key && lockStep_ != 1) {
        lockStep_ = (lockStep_ == 2 && pins == old) ? 3 : 1;
      } else if (!key && lockStep_ == 1 && pins == old) {
        lockStep_ = 2;
      } else {
        lockStep_ = 0;
      }
      reg(kLckr) = pins;
      break;
    }
    case kAfrl:
    case kAfrh: {
      const int first = offset == kAfrh ? kAfPerWord : 0;  // the first pin of the word
      uint32_t keep = 0;
      for (int i = 0; i < kAfPerWord; ++i)
        if (lockActive_ && ofPin(kLck0, reg(kLckr), first + i)) keep |= kAf0.mask() << (kAf0.width * i);
      const uint32_t old = reg(offset);
      reg(offset) = (old & keep) | (store(offset, value, mask) & ~keep);
      break;
    }
    default:
      store(offset, value, mask);  // ODR, ASCR; IDR is read-only
      break;
  }
}

template class RegisterBlock<GpioModel>;

}  // namespace sim
