#include "pwr_model.h"

#include "register_block_impl.h"

namespace sim {

namespace {
constexpr uint32_t kCr1 = 0x00, kSr1 = 0x10, kSr2 = 0x14, kScr = 0x18;

constexpr uint32_t kVosMask = 3u << 9;
constexpr uint32_t kLpr = 1u << 14;
constexpr uint32_t kVosf = 1u << 10;
constexpr uint32_t kReglpf = 1u << 9;
constexpr uint32_t kScrFlags = 0x0000011F;  // CSBF, CWUF1..5
}  // namespace

uint32_t PwrModel::readReg(uint32_t offset, uint32_t) {
  if (offset == kSr2) {
    uint32_t v = 0;
    // VOSF: the regulator is still moving to the range just selected.
    if (now() < vosSettledAt_) v |= kVosf;
    // REGLPF: the low-power regulator is in use (it follows LPR after a delay).
    const bool lprNow = (reg(kCr1) & kLpr) != 0;
    if (now() < regSwitchedAt_ ? !lprNow : lprNow) v |= kReglpf;
    return v;
  }
  if (offset == kScr) return 0;
  return fetch(offset);
}

void PwrModel::writeReg(uint32_t offset, uint64_t wide, uint32_t mask) {
  const uint32_t value = static_cast<uint32_t>(wide);
  switch (offset) {
    case kCr1: {
      const uint32_t old = reg(kCr1);
      uint32_t cr1 = store(kCr1, value, mask);
      // Only range 1 (01) and range 2 (10) exist; other values are not taken.
      const uint32_t vos = (cr1 & kVosMask) >> 9;
      if (vos == 0 || vos == 3) cr1 = (cr1 & ~kVosMask) | (old & kVosMask);
      if ((cr1 ^ old) & kVosMask) vosSettledAt_ = now() + kVosSettle;
      if ((cr1 ^ old) & kLpr) regSwitchedAt_ = now() + kRegSwitch;
      reg(kCr1) = cr1;
      break;
    }
    case kScr:
      reg(kSr1) &= ~(value & mask & kScrFlags);
      break;
    default:
      store(offset, value, mask);
      break;
  }
}

template class RegisterBlock<PwrModel>;

}  // namespace sim
