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
  // Evictions so far: a set of words found resident stays resident until
  // the next one.
  uint64_t evictions() const { return evictions_; }
  // The slot that holds a resident word's line, and a touch of it (as a hit).
  uint8_t slotOf(uint32_t word) const { return slotOf_[word / kWordsPerLine]; }
  void touch(uint8_t slot) { lines_[slot].used = ++clock_; }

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
  uint64_t evictions_ = 0;
};

// Both caches and the wait states, as FLASH_ACR sets them at the moment.
struct FlashTiming {
  unsigned waitStates = 0;
  bool prefetch = false;
  bool icache = false;
  bool dcache = false;
};

// What a translated block found in the caches the last time it ran with
// every one of its words resident: the lines to touch when it runs again
// before anything was evicted (then it waits for nothing).
struct FlashMemo {
  uint64_t evictions = ~uint64_t{0};
  uint8_t icount = 0, dcount = 0;
  uint8_t islots[4], dslots[4];
};

class FlashAccelerator {
 public:
  explicit FlashAccelerator(uint32_t flashBytes) : icache_(32, flashBytes), dcache_(8, flashBytes) {}

  // Wait-state cycles of a block: fetching flash bytes [offset, offset +
  // size) and its literal loads at the flash offsets `literals`.
  template <typename Literals>
  uint32_t block(const FlashTiming& f, uint32_t offset, uint32_t size, bool branched, const Literals& literals,
                 FlashMemo& memo) {
    // The common case, inline: the block ran before and nothing has been
    // evicted since; its lines become the most recently used. (A memo is
    // only taken with both caches on and wait states.)
    if (memo.evictions == evictions_) {
      icache_.touch(memo.islots[0]);
      for (uint8_t i = 1; i < memo.icount; ++i) icache_.touch(memo.islots[i]);
      for (uint8_t i = 0; i < memo.dcount; ++i) dcache_.touch(memo.dslots[i]);
      return 0;
    }
    if (f.waitStates == 0 || size == 0) return 0;
    return blockMissing(f, offset, size, branched, literals, memo);
  }

  // Wait-state cycles of fetching flash bytes [offset, offset + size); the
  // fetch follows a taken branch when `branched`.
  uint32_t fetch(const FlashTiming& f, uint32_t offset, uint32_t size, bool branched);
  // Wait-state cycles of one data read (a literal) at flash `offset`.
  uint32_t load(const FlashTiming& f, uint32_t offset);

  // FLASH_ACR changed: no block's memo holds any more.
  void settingsChanged() { evictions_ = icache_.evictions() + dcache_.evictions() + ++settingChanges_; }
  // Both caches emptied (as FLASH_ACR.ICRST and DCRST do).
  void flush() {
    icache_.invalidate();
    dcache_.invalidate();
    settingsChanged();
  }

  static constexpr uint32_t kFlashOrigin = 0x08000000u;
  uint64_t icacheMisses() const { return icache_.misses(); }
  uint64_t dcacheMisses() const { return dcache_.misses(); }
  uint64_t stallCycles() const { return stall_; }
  // Literal loads that had to read the flash itself (a data-cache miss with
  // wait states).
  uint64_t literalReads() const { return literalReads_; }

 private:
  template <typename Literals>
  __attribute__((noinline)) uint32_t blockMissing(const FlashTiming& f, uint32_t offset, uint32_t size, bool branched,
                                                  const Literals& literals, FlashMemo& memo) {
    uint32_t stall = fetch(f, offset, size, branched);
    for (const auto& l : literals) stall += load(f, l.addr - kFlashOrigin);
    if (f.icache && f.dcache) remember(offset, size, literals, memo);
    return stall;
  }
  template <typename Literals>
  void remember(uint32_t offset, uint32_t size, const Literals& literals, FlashMemo& memo) {
    // The distinct lines of the block's words, if few enough to keep.
    memo.icount = memo.dcount = 0;
    memo.evictions = ~uint64_t{0};
    for (uint32_t line = offset / 32; line <= (offset + size - 1) / 32; ++line) {
      if (memo.icount == 4) return;
      memo.islots[memo.icount++] = icache_.slotOf(line * FlashCache::kWordsPerLine);
    }
    for (const auto& l : literals) {
      const uint8_t slot = dcache_.slotOf((l.addr - kFlashOrigin) / 8);
      bool seen = false;
      for (uint8_t i = 0; i < memo.dcount; ++i) seen = seen || memo.dslots[i] == slot;
      if (seen) continue;
      if (memo.dcount == 4) return;
      memo.dslots[memo.dcount++] = slot;
    }
    memo.evictions = evictions_;
  }

  FlashCache icache_, dcache_;
  uint64_t stall_ = 0;
  uint64_t literalReads_ = 0;
  uint64_t evictions_ = 0;  // of both caches, and changes of FLASH_ACR
  uint64_t settingChanges_ = 0;
};

}  // namespace emu
