#include "dbgmcu_model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "register_block_impl.h"

namespace sim {

namespace {
constexpr uint32_t kApb1fzr1 = 0x08, kApb1fzr2 = 0x0C, kApb2fzr = 0x10;

constexpr NamedBit kFreezeBits[] = {
    {"TIM1", kApb2fzr, 11},  {"TIM2", kApb1fzr1, 0},    {"TIM15", kApb2fzr, 16},  {"TIM16", kApb2fzr, 17},
    {"TIM6", kApb1fzr1, 4},  {"TIM7", kApb1fzr1, 5},    {"RTC", kApb1fzr1, 10},   {"WWDG", kApb1fzr1, 11},
    {"IWDG", kApb1fzr1, 12}, {"I2C1", kApb1fzr1, 21},   {"I2C2", kApb1fzr1, 22},  {"I2C3", kApb1fzr1, 23},
    {"CAN1", kApb1fzr1, 25}, {"LPTIM1", kApb1fzr1, 31}, {"LPTIM2", kApb1fzr2, 5},
};
}  // namespace

bool DbgmcuModel::timerFrozenWhenHalted(const char* name) const {
  for (const NamedBit& f : kFreezeBits)
    if (std::strcmp(f.name, name) == 0) return (reg(f.offset) >> f.bit) & 1u;
  std::fprintf(stderr, "DbgmcuModel::timerFrozenWhenHalted: no freeze bit is known for \"%s\"\n", name);
  std::abort();
}

template class RegisterBlock<DbgmcuModel>;

}  // namespace sim
