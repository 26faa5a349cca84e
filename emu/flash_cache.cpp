/*
 * Charges wait states for fetches and literal loads by looking up 64-bit words in two
 * least-recently-used caches. A miss on a line not held claims one through fill. The accelerator
 * then republishes the sum of evictions and setting changes, which block memos compare to learn
 * whether their lines are still held.
 */
#include "flash_cache.h"

namespace emu {

FlashCache::FlashCache(unsigned lines, uint32_t flashBytes)
    : lines_(lines), slotOf_(flashBytes / 8 / kWordsPerLine, kNoSlot) {}

void FlashCache::fill(uint32_t line, uint8_t bit) {
  // Empty lines carry stamp 0 and the clock's first stamp is 1, so free lines go first.
  size_t victim = 0;
  for (size_t i = 1; i < lines_.size(); ++i)
    if (lines_[i].used < lines_[victim].used) victim = i;
  Line& l = lines_[victim];
  if (l.used) {
    slotOf_[l.line] = kNoSlot;
    ++evictions_;
  }
  l = Line{line, ++clock_, bit};
  slotOf_[line] = static_cast<uint8_t>(victim);
  ++misses_;
}

void FlashCache::invalidate() {
  ++evictions_;
  for (Line& l : lines_) {
    if (l.used) slotOf_[l.line] = kNoSlot;
    l = Line{};
  }
}

uint32_t FlashAccelerator::fetch(const FlashTiming& f, uint32_t offset, uint32_t size, bool branched) {
  if (f.waitStates == 0 || size == 0) return 0;
  const uint32_t first = offset / 8, last = (offset + size - 1) / 8;
  uint32_t stall = 0;
  // A 4-byte fetch at offset 6 spans words 0 and 1.
  for (uint32_t w = first; w <= last; ++w) {
    const bool hit = f.icache && icache_.read(w);
    // The prefetch buffer reads the next word while this one runs.
    if (!hit && (!f.prefetch || (branched && w == first))) stall += f.waitStates;
  }
  stall_ += stall;
  evictions_ = icache_.evictions() + dcache_.evictions() + settingChanges_;
  return stall;
}

uint32_t FlashAccelerator::load(const FlashTiming& f, uint32_t offset) {
  if (f.waitStates == 0) return 0;
  const bool hit = f.dcache && dcache_.read(offset / 8);
  evictions_ = icache_.evictions() + dcache_.evictions() + settingChanges_;
  if (hit) return 0;
  ++literalReads_;
  stall_ += f.waitStates;
  return f.waitStates;
}

}  // namespace emu
