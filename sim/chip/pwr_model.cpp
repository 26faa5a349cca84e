#include "pwr_model.h"

namespace sim {

namespace {
// Offsets from 0x40007000, reset values and writable bits.
struct RegInfo {
  uint32_t offset;
  uint32_t reset;
  uint32_t writable;
};
constexpr uint32_t kCr1 = 0x00, kCr2 = 0x04, kCr3 = 0x08, kCr4 = 0x0C, kSr1 = 0x10, kSr2 = 0x14, kScr = 0x18;
constexpr RegInfo kRegs[] = {
    {kCr1, 0x00000200, 0x00004707},  // VOS range 1; LPMS, DBP, VOS, LPR
    {kCr2, 0x00000000, 0x000004DF},
    {kCr3, 0x00008000, 0x00008D1F},  // EIWUL
    {kCr4, 0x00000000, 0x0000231F},
    {kSr1, 0x00000000, 0},  // wake-up flags, cleared through SCR
    {kSr2, 0x00000000, 0},  // derived: VOSF, REGLPF
    {kScr, 0x00000000, 0},  // write-only
    {0x20, 0, 0x0000BFFF},  // PUCRA
    {0x24, 0, 0x00001FFF},  // PDCRA
    {0x28, 0, 0x0000FFFF},  // PUCRB
    {0x2C, 0, 0x0000FFEF},  // PDCRB
    {0x30, 0, 0x0000FFFF},  // PUCRC
    {0x34, 0, 0x0000FFFF},  // PDCRC
    {0x38, 0, 0x0000FFFF},  // PUCRD
    {0x3C, 0, 0x0000FFFF},  // PDCRD
    {0x40, 0, 0x0000FFFF},  // PUCRE
    {0x44, 0, 0x0000FFFF},  // PDCRE
    {0x58, 0, 0x0000000B},  // PUCRH
    {0x5C, 0, 0x0000000B},  // PDCRH
};

constexpr uint32_t kVosMask = 3u << 9;
constexpr uint32_t kLpr = 1u << 14;
constexpr uint32_t kVosf = 1u << 10;
constexpr uint32_t kReglpf = 1u << 9;
constexpr uint32_t kScrFlags = 0x0000011F;  // CSBF, CWUF1..5

const RegInfo* findReg(uint32_t offset) {
  for (const RegInfo& r : kRegs)
    if (r.offset == offset) return &r;
  return nullptr;
}
}  // namespace

PwrModel::PwrModel() : Peripheral("PWR", kBase, kSize) {
  for (const RegInfo& r : kRegs) reg_[r.offset / 4] = r.reset;
}

uint32_t PwrModel::read(uint32_t offset, unsigned size) {
  if (clocks_ && !clocks_->clockEnabled("PWR")) return 0;
  const uint32_t word = readWord(offset & ~3u);
  if (size >= 4) return word;
  return (word >> ((offset & 3u) * 8)) & ((1u << (size * 8)) - 1);
}

void PwrModel::write(uint32_t offset, uint64_t value, unsigned size) {
  if (clocks_ && !clocks_->clockEnabled("PWR")) return;
  const unsigned shift = (offset & 3u) * 8;
  const uint32_t mask = size >= 4 ? 0xFFFFFFFFu : ((1u << (size * 8)) - 1) << shift;
  writeWord(offset & ~3u, static_cast<uint32_t>(value << shift) & mask, mask);
}

uint32_t PwrModel::readWord(uint32_t offset) const {
  if (offset == kSr2) {
    uint32_t v = 0;
    // VOSF: the regulator is still moving to the range just selected.
    if (now() < vosSettledAt_) v |= kVosf;
    // REGLPF: the low-power regulator is in use (it follows LPR after a delay).
    const bool lprNow = (reg_[kCr1 / 4] & kLpr) != 0;
    if (now() < regSwitchedAt_ ? !lprNow : lprNow) v |= kReglpf;
    return v;
  }
  if (offset == kScr) return 0;
  return findReg(offset) ? reg_[offset / 4] : 0;
}

void PwrModel::writeWord(uint32_t offset, uint32_t value, uint32_t mask) {
  const RegInfo* info = findReg(offset);
  if (!info) return;
  uint32_t& r = reg_[offset / 4];
  const uint32_t w = mask & info->writable;
  const uint32_t next = (r & ~w) | (value & w);
  switch (offset) {
    case kCr1: {
      uint32_t cr1 = next;
      // Only range 1 (01) and range 2 (10) exist; other values are not taken.
      const uint32_t vos = (cr1 & kVosMask) >> 9;
      if (vos == 0 || vos == 3) cr1 = (cr1 & ~kVosMask) | (r & kVosMask);
      if ((cr1 ^ r) & kVosMask) vosSettledAt_ = now() + kVosSettle;
      if ((cr1 ^ r) & kLpr) regSwitchedAt_ = now() + kRegSwitch;
      r = cr1;
      break;
    }
    case kScr:
      reg_[kSr1 / 4] &= ~(value & mask & kScrFlags);
      break;
    default:
      r = next;
      break;
  }
}

}  // namespace sim
