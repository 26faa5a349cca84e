/*
 * Finds a peripheral's freeze bit by searching the register table for a field name built from the
 * peripheral's name.
 */
#include "dbgmcu_model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "register_block_impl.h"

namespace sim {

bool DbgmcuModel::timerFrozenWhenHalted(const char* name) const {
  // The freeze bits are the fields DBG_<name>_STOP of the table's registers.
  char field[32];
  // "TIM2" gives "DBG_TIM2_STOP"; a name too long for the buffer is cut short, not written past
  // its end.
  std::snprintf(field, sizeof field, "DBG_%s_STOP", name);
  for (uint32_t i = 0; i < info().registerCount; ++i) {
    const RegisterRow& r = info().registers[i];
    for (uint32_t k = 0; k < r.fieldCount; ++k)
      if (std::strcmp(r.fields[k].name, field) == 0) return r.fields[k].of(reg(r.offset)) != 0;
  }
  std::fprintf(stderr, "DbgmcuModel::timerFrozenWhenHalted: no freeze bit is known for \"%s\"\n", name);
  std::abort();
}

template class RegisterBlock<DbgmcuModel>;

}  // namespace sim
