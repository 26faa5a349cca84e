// The flash memory interface of the STM32L432 as the processor's fetches and
// literal loads see it (reference manual RM0394, 3.3.3 and 3.3.4): flash is
// read 64 bits at a time, each read of a word the accelerator does not hold
// costs FLASH_ACR.LATENCY wait states. The instruction cache holds 32 lines
// and the data cache 8 lines, each line four 64-bit words, replaced least
// recently used; a line is taken on the first miss in it and its words fill
// as they are read. Instruction fetches and vector fetches (I-Code) go
// through the instruction cache, literal loads (D-Code) through the data
// cache; DMA reads neither. With the prefetch buffer on, the word after the
// one being executed is read ahead, so only a fetch that follows a taken
// branch waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace emu {

class FlashCache {
 public:
  static constexpr unsigned kWordsPerLine = 4;
  FlashCache(unsigned lines, uint32_t flashBytes);

  // Reads the 64-bit word with index `word` (flash offset / 8): true on a
  // hit. A miss takes the word in, replacing the least recently used line
  // if its own line is not held.
  bool read(uint32_t word) {
    const uint32_t line = word / kWordsPerLine;
    const uint8_t slot = slotOf_[line];
    const uint8_t bit = static_cast<uint8_t>(1u << (word % kWordsPerLine));
    if (slot != kNoSlot) {
      Line& l = lines_[slot];
      l.used = ++clock_;
      if (l.valid & bit) return true;
      l.valid |= bit;
      ++misses_;
      return false;
    }
    fill(line, bit);
    return false;
  }
  void invalidate();
  uint64_t misses() const { return misses_; }

 private:
  static constexpr uint8_t kNoSlot = 0xFF;
  struct Line {
    uint32_t line = 0;
    uint64_t used = 0;  // 0: empty
    uint8_t valid = 0;  // words held, one bit each
  };
  void fill(uint32_t line, uint8_t bit);

  std::vector<Line> lines_;
  std::vector<uint8_t> slotOf_;  // by line index of the flash: its slot, or kNoSlot
  uint64_t clock_ = 0;
  uint64_t misses_ = 0;
};

// Both caches and the wait states, as FLASH_ACR sets them at the moment.
struct FlashTiming {
  unsigned waitStates = 0;
  bool prefetch = false;
  bool icache = false;
  bool dcache = false;
};

class FlashAccelerator {
 public:
  explicit FlashAccelerator(uint32_t flashBytes) : icache_(32, flashBytes), dcache_(8, flashBytes) {}

  // Wait-state cycles of fetching flash bytes [offset, offset + size); the
  // fetch follows a taken branch when `branched`.
  uint32_t fetch(const FlashTiming& f, uint32_t offset, uint32_t size, bool branched);
  // Wait-state cycles of one data read (a literal) at flash `offset`.
  uint32_t load(const FlashTiming& f, uint32_t offset);

  uint64_t icacheMisses() const { return icache_.misses(); }
  uint64_t dcacheMisses() const { return dcache_.misses(); }
  uint64_t stallCycles() const { return stall_; }

 private:
  FlashCache icache_, dcache_;
  uint64_t stall_ = 0;
};

}  // namespace emu
