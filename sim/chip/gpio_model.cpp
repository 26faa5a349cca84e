#include "gpio_model.h"

namespace sim {

namespace {
// Offsets from the port base. MODER, OSPEEDR and PUPDR reset values differ
// per port and come from the constructor; the rest reset to 0.
constexpr uint32_t kModer = 0x00;
constexpr uint32_t kOtyper = 0x04;
constexpr uint32_t kOspeedr = 0x08;
constexpr uint32_t kPupdr = 0x0C;
constexpr uint32_t kIdr = 0x10;   // read-only
constexpr uint32_t kOdr = 0x14;
constexpr uint32_t kBsrr = 0x18;  // write-only: bits 0-15 set, 16-31 reset (set wins)
constexpr uint32_t kLckr = 0x1C;
constexpr uint32_t kAfrl = 0x20;
constexpr uint32_t kAfrh = 0x24;
constexpr uint32_t kBrr = 0x28;   // write-only: bits 0-15 reset
constexpr uint32_t kAscr = 0x2C;  // analog switch control; storage only on this part

constexpr uint32_t kLckk = 1u << 16;
}  // namespace

GpioModel::GpioModel(const char* name, uint32_t base, uint32_t moderReset, uint32_t ospeedrReset,
                     uint32_t pupdrReset)
    : Peripheral(name, base, kSize), moder_(moderReset), ospeedr_(ospeedrReset), pupdr_(pupdrReset) {}

bool GpioModel::clockOn() const { return !clocks_ || clocks_->clockEnabled(name()); }

void GpioModel::drive(int pin, bool level) {
  drivenMask_ |= 1u << pin;
  drivenLevel_ = (drivenLevel_ & ~(1u << pin)) | (uint32_t(level) << pin);
}

void GpioModel::release(int pin) { drivenMask_ &= ~(1u << pin); }

uint32_t GpioModel::idr() const {
  uint32_t v = 0;
  for (int pin = 0; pin < 16; ++pin) {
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

uint32_t GpioModel::keepLocked(uint32_t oldValue, uint32_t newValue, unsigned bitsPerPin) const {
  if (!lockActive_) return newValue;
  uint32_t keep = 0;
  const uint32_t field = (1u << bitsPerPin) - 1;
  for (int pin = 0; pin < 16; ++pin)
    if ((lckr_ >> pin) & 1u) keep |= field << (bitsPerPin * pin);
  return (oldValue & keep) | (newValue & ~keep);
}

uint32_t GpioModel::read(uint32_t offset, unsigned size) {
  if (!clockOn()) return 0;
  const uint32_t word = readWord(offset & ~3u);
  if (size >= 4) return word;
  return (word >> ((offset & 3u) * 8)) & ((1u << (size * 8)) - 1);
}

void GpioModel::write(uint32_t offset, uint64_t value, unsigned size) {
  if (!clockOn()) return;
  const unsigned shift = (offset & 3u) * 8;
  const uint32_t mask = size >= 4 ? 0xFFFFFFFFu : ((1u << (size * 8)) - 1) << shift;
  writeWord(offset & ~3u, static_cast<uint32_t>(value << shift) & mask, mask);
}

uint32_t GpioModel::readWord(uint32_t offset) {
  switch (offset) {
    case kModer:
      return moder_;
    case kOtyper:
      return otyper_;
    case kOspeedr:
      return ospeedr_;
    case kPupdr:
      return pupdr_;
    case kIdr:
      return idr();
    case kOdr:
      return odr_;
    case kLckr: {
      // The last step of the lock sequence is this read (LCKK then reads 1).
      if (lockStep_ == 3) {
        lockActive_ = true;
        lockStep_ = 0;
      }
      return lckr_ | (lockActive_ ? kLckk : 0);
    }
    case kAfrl:
      return afr_[0];
    case kAfrh:
      return afr_[1];
    case kAscr:
      return ascr_;
    default:
      return 0;  // BSRR and BRR are write-only
  }
}

void GpioModel::writeWord(uint32_t offset, uint32_t value, uint32_t mask) {
  auto merged = [&](uint32_t old) { return (old & ~mask) | value; };
  switch (offset) {
    case kModer:
      moder_ = keepLocked(moder_, merged(moder_), 2);
      break;
    case kOtyper:
      otyper_ = keepLocked(otyper_, merged(otyper_) & 0xFFFFu, 1);
      break;
    case kOspeedr:
      ospeedr_ = keepLocked(ospeedr_, merged(ospeedr_), 2);
      break;
    case kPupdr:
      pupdr_ = keepLocked(pupdr_, merged(pupdr_), 2);
      break;
    case kOdr:
      odr_ = merged(odr_) & 0xFFFFu;
      break;
    case kBsrr:
      odr_ &= ~(value >> 16);
      odr_ |= value & 0xFFFFu;
      break;
    case kBrr:
      odr_ &= ~(value & 0xFFFFu);
      break;
    case kLckr: {
      // Sequence: write LCKK=1 + LCK, write LCKK=0 + LCK, write LCKK=1 + LCK,
      // read; LCK[15:0] may not change during it. Once locked, nothing
      // changes until reset.
      if (lockActive_) break;
      const uint32_t v = merged(lckr_) & 0x1FFFFu;
      const uint32_t pins = v & 0xFFFFu;
      const bool key = (v & kLckk) != 0;
      if (key && lockStep_ != 1) {
        lockStep_ = (lockStep_ == 2 && pins == lckr_) ? 3 : 1;
      } else if (!key && lockStep_ == 1 && pins == lckr_) {
        lockStep_ = 2;
      } else {
        lockStep_ = 0;
      }
      lckr_ = pins;
      break;
    }
    case kAfrl:
    case kAfrh: {
      const int half = offset == kAfrh ? 1 : 0;
      uint32_t keep = 0;
      for (int i = 0; i < 8; ++i)
        if (lockActive_ && ((lckr_ >> (8 * half + i)) & 1u)) keep |= 0xFu << (4 * i);
      afr_[half] = (afr_[half] & keep) | (merged(afr_[half]) & ~keep);
      break;
    }
    case kAscr:
      ascr_ = merged(ascr_) & 0xFFFFu;
      break;
    default:
      break;  // IDR is read-only
  }
}

}  // namespace sim
