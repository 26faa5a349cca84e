// Register writes to the engine that the core's model makes in more than
// one place, each with what the engine (Unicorn 2.0.1) needs for it.
#pragma once

#include <unicorn/unicorn.h>

#include <cstdint>

namespace emu {

// PC: the engine runs Thumb code only, and a write from a hook abandons the
// block under way and goes on at the new PC.
inline void writePc(uc_engine* uc, uint32_t pc) {
  const uint32_t v = pc | 1u;
  uc_reg_write(uc, UC_ARM_REG_PC, &v);
}

// IPSR, on the way into or out of handler mode.
inline void setIpsr(uc_engine* uc, uint32_t ipsr) {
  // The engine refreshes its handler-mode flag (which decides whether a
  // branch to EXC_RETURN is an exception return) only when the flags are
  // written after IPSR.
  uint32_t xpsr = 0;
  uc_reg_read(uc, UC_ARM_REG_XPSR, &xpsr);
  uc_reg_write(uc, UC_ARM_REG_IPSR, &ipsr);
  const uint32_t nzcv = xpsr & 0xF0000000u;
  uc_reg_write(uc, UC_ARM_REG_APSR_NZCV, &nzcv);
}

}  // namespace emu
