#include "dbgmcu_model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim {

namespace {
// Offsets from 0xE0042000 and reset values.
constexpr uint32_t kIdcodeReg = 0x00;  // read-only: kIdcode
constexpr uint32_t kCr = 0x04;         // 0x00000000
constexpr uint32_t kApb1fzr1 = 0x08;   // 0x00000000
constexpr uint32_t kApb1fzr2 = 0x0C;   // 0x00000000
constexpr uint32_t kApb2fzr = 0x10;    // 0x00000000 (the firmware's APB2FZ)

constexpr uint32_t kCrMask = 0x000000E7;  // DBG_SLEEP, DBG_STOP, DBG_STANDBY, TRACE_IOEN, TRACE_MODE
constexpr uint32_t kApb1fzr1Mask = 0x82E01C31;
constexpr uint32_t kApb1fzr2Mask = 0x00000020;
constexpr uint32_t kApb2fzrMask = 0x00030800;

struct FreezeBit {
  const char* name;
  uint32_t offset;
  unsigned bit;
};
constexpr FreezeBit kFreezeBits[] = {
    {"TIM1", kApb2fzr, 11},   {"TIM2", kApb1fzr1, 0},    {"TIM15", kApb2fzr, 16},   {"TIM16", kApb2fzr, 17},
    {"TIM6", kApb1fzr1, 4},   {"TIM7", kApb1fzr1, 5},    {"RTC", kApb1fzr1, 10},    {"WWDG", kApb1fzr1, 11},
    {"IWDG", kApb1fzr1, 12},  {"I2C1", kApb1fzr1, 21},   {"I2C2", kApb1fzr1, 22},   {"I2C3", kApb1fzr1, 23},
    {"CAN1", kApb1fzr1, 25},  {"LPTIM1", kApb1fzr1, 31}, {"LPTIM2", kApb1fzr2, 5},
};
}  // namespace

DbgmcuModel::DbgmcuModel() : Peripheral("DBGMCU", kBase, kSize) {}

bool DbgmcuModel::timerFrozenWhenHalted(const char* name) const {
  for (const FreezeBit& f : kFreezeBits)
    if (std::strcmp(f.name, name) == 0) return (readWord(f.offset) >> f.bit) & 1u;
  std::fprintf(stderr, "DbgmcuModel::timerFrozenWhenHalted: no freeze bit is known for \"%s\"\n", name);
  std::abort();
}

uint32_t DbgmcuModel::read(uint32_t offset, unsigned size) {
  const uint32_t word = readWord(offset & ~3u);
  if (size >= 4) return word;
  return (word >> ((offset & 3u) * 8)) & ((1u << (size * 8)) - 1);
}

void DbgmcuModel::write(uint32_t offset, uint64_t value, unsigned size) {
  const unsigned shift = (offset & 3u) * 8;
  const uint32_t mask = size >= 4 ? 0xFFFFFFFFu : ((1u << (size * 8)) - 1) << shift;
  writeWord(offset & ~3u, static_cast<uint32_t>(value << shift) & mask, mask);
}

uint32_t DbgmcuModel::readWord(uint32_t offset) const {
  switch (offset) {
    case kIdcodeReg:
      return kIdcode;
    case kCr:
      return cr_;
    case kApb1fzr1:
      return apb1fzr1_;
    case kApb1fzr2:
      return apb1fzr2_;
    case kApb2fzr:
      return apb2fzr_;
    default:
      return 0;
  }
}

void DbgmcuModel::writeWord(uint32_t offset, uint32_t value, uint32_t mask) {
  auto merge = [&](uint32_t& reg, uint32_t writable) { reg = (reg & ~(mask & writable)) | (value & writable); };
  switch (offset) {
    case kCr:
      merge(cr_, kCrMask);
      break;
    case kApb1fzr1:
      merge(apb1fzr1_, kApb1fzr1Mask);
      break;
    case kApb1fzr2:
      merge(apb1fzr2_, kApb1fzr2Mask);
      break;
    case kApb2fzr:
      merge(apb2fzr_, kApb2fzrMask);
      break;
    default:
      break;  // IDCODE is read-only
  }
}

}  // namespace sim
