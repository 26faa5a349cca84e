#include "pwr_model.h"

#include "register_block_impl.h"

namespace sim {

namespace {
// Registers and fields by the names of the block's table.
constexpr const PeripheralInfo& kInfo = blocks::kPwr;
constexpr uint32_t kSr1 = kInfo.offsetOf("SR1"), kSr2 = kInfo.offsetOf("SR2"), kScr = kInfo.offsetOf("SCR");
constexpr uint32_t kVosf = kInfo.bits("SR2", "VOSF");
constexpr uint32_t kReglpf = kInfo.bits("SR2", "REGLPF");
// A 1 in SCR clears the SR1 flag at its bit.
constexpr uint32_t kScrFlags = kInfo.bits("SCR", "CWUF1") | kInfo.bits("SCR", "CWUF2") | kInfo.bits("SCR", "CWUF3") |
                               kInfo.bits("SCR", "CWUF4") | kInfo.bits("SCR", "CWUF5") | kInfo.bits("SCR", "CSBF");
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
      const uint32_t vos = kVos.of(cr1);
      if (vos == 0 || vos == 3) cr1 = (cr1 & ~kVos.mask()) | (old & kVos.mask());
      if ((cr1 ^ old) & kVos.mask()) vosSettledAt_ = now() + kVosSettle;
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
