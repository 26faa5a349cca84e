// The memory that a runner gives the board: the bytes a bus master other
// than the processor (DMA1) reads and writes directly, with no model in
// between. The emulator gives its flash and SRAM at their device addresses;
// the host build gives the program's own memory at its host addresses.
#pragma once

#include <cstdint>

namespace sim {

class MemoryRegion {
 public:
  virtual ~MemoryRegion() = default;
  // The host bytes behind [addr, addr + n) when all of them are memory (that
  // a bus master may write, for `write`), else nullptr: a register or nothing.
  virtual uint8_t* bytes(uint64_t addr, uint64_t n, bool write) = 0;
  // The device address of the register that the program's address `addr`
  // names; false when it names none. On the chip an address is the device
  // address; the host build's register windows move it.
  virtual bool registerAddress(uint64_t addr, uint32_t& device) const {
    if (addr > UINT32_MAX) return false;
    device = static_cast<uint32_t>(addr);
    return true;
  }
};

}  // namespace sim
