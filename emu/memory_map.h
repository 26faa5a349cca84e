// The STM32L432 address map as the emulated processor sees it: flash and
// SRAM are host buffers mapped into Unicorn (so that DMA reaches the same
// bytes without a call into the engine; SRAM2 twice, after SRAM1 and at its
// code-region address), the peripheral region and the private peripheral
// bus are MMIO windows whose accesses go to sim::Bus.
#pragma once

#include <cstdint>
#include <vector>

#include "memory_region.h"

struct uc_struct;

namespace emu {

constexpr uint32_t kFlashBase = 0x08000000u;
constexpr uint32_t kFlashSize = 256u * 1024u;
constexpr uint32_t kRamBase = 0x20000000u;
constexpr uint32_t kRamSize = 64u * 1024u;
// SRAM2, the last 16 KB of RAM, appears a second time at 0x10000000, where
// the I-Code and D-Code buses reach it: code runs from there.
constexpr uint32_t kSram2Base = 0x2000C000u;
constexpr uint32_t kSram2Size = 16u * 1024u;
constexpr uint32_t kSram2CodeBase = 0x10000000u;
constexpr uint32_t kPeriphBase = 0x40000000u;  // APB1, APB2, AHB1, AHB2 up to 0x5FFFFFFF
constexpr uint32_t kPeriphSize = 0x20000000u;
constexpr uint32_t kPpbBase = 0xE0000000u;  // private peripheral bus: ITM, DWT, SCS, DBGMCU
constexpr uint32_t kPpbSize = 0x00100000u;

inline bool inFlash(uint64_t a, uint64_t n = 1) {
  return a >= kFlashBase && a + n <= uint64_t{kFlashBase} + kFlashSize;
}
inline bool inRam(uint64_t a, uint64_t n = 1) { return a >= kRamBase && a + n <= uint64_t{kRamBase} + kRamSize; }
inline bool inSram2Code(uint64_t a, uint64_t n = 1) {
  return a >= kSram2CodeBase && a + n <= uint64_t{kSram2CodeBase} + kSram2Size;
}
// The RAM address of a byte of SRAM2 seen at its code-region address.
inline uint32_t sram2CodeToRam(uint32_t a) { return a - kSram2CodeBase + kSram2Base; }

// The board's memories. The buffers never move once the object exists.
// DMA1 reads flash and SRAM (at every address that shows them) and writes SRAM.
class Memory : public sim::MemoryRegion {
 public:
  Memory(const std::vector<uint8_t>& flashImage, const std::vector<uint8_t>& ramImage);

  uint8_t* flash() { return flash_.data(); }
  uint8_t* ram() { return ram_.data(); }
  const uint8_t* ram() const { return ram_.data(); }

  // Host pointer of [addr, addr + n) in flash or RAM, or nullptr.
  uint8_t* hostPtr(uint32_t addr, uint32_t n) {
    if (addr - kRamBase < kRamSize && kRamSize - (addr - kRamBase) >= n) return ram_.data() + (addr - kRamBase);
    return otherPtr(addr, n);
  }
  uint8_t* bytes(uint64_t addr, uint64_t n, bool write) override;
  bool read32(uint32_t addr, uint32_t& value);
  bool write32(uint32_t addr, uint32_t value);

  // Maps flash (read and execute) and RAM (all access) into the engine.
  bool mapInto(uc_struct* uc);

 private:
  uint8_t* otherPtr(uint32_t addr, uint32_t n);

  std::vector<uint8_t> flash_;
  std::vector<uint8_t> ram_;
};

}  // namespace emu
