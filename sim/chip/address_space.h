// What a bus master other than the processor (the DMA controller) sees:
// RAM and the peripheral registers. The board's address map (address_map.h)
// gives it from the bus and the memory the runner supplies.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

class AddressSpace {
 public:
  virtual ~AddressSpace() = default;
  // `addr` is what the firmware wrote into CPAR/CMAR: a device address on the
  // board and in the emulator, a host pointer or a device address in the
  // host build. Returns false for an address that nothing answers.
  virtual bool load8(uint64_t addr, uint8_t& value) = 0;
  virtual bool store8(uint64_t addr, uint8_t value) = 0;
  // Reads count bytes at addr, addr + step, addr + 2 * step, ... into out;
  // returns how many were read before an address that nothing answers. A
  // runner may override it to copy a run of plain memory at once.
  virtual size_t loadRun(uint64_t addr, uint64_t step, uint8_t* out, size_t count) {
    size_t n = 0;
    while (n < count && load8(addr + n * step, out[n])) ++n;
    return n;
  }
};

}  // namespace sim
