// The flash accelerator's caches: which reads wait and for how long.
#include <gtest/gtest.h>

#include <vector>

#include "flash_cache.h"

namespace {

// Checks which flash reads hit and how many cycles the misses cost, first on a bare cache
// addressed by 64-bit word number, then through the accelerator, which takes byte addresses and
// caches instruction fetches apart from literal loads.
constexpr uint32_t kFlashBytes = 256 * 1024;
constexpr uint32_t kLine = 32;  // four 64-bit words

}  // namespace

TEST(FlashCache, TheLeastRecentlyUsedLineGoesWhenAThirtyThirdIsTaken) {
  emu::FlashCache cache(32, kFlashBytes);
  for (uint32_t line = 0; line < 32; ++line) EXPECT_FALSE(cache.read(line * 4)) << "line " << line;
  EXPECT_TRUE(cache.read(0)) << "line 0 is now the most recent";
  EXPECT_FALSE(cache.read(32 * 4)) << "a 33rd line";
  EXPECT_FALSE(cache.read(1 * 4)) << "line 1 was the least recently used";
  EXPECT_TRUE(cache.read(0));
  EXPECT_EQ(cache.misses(), 34u);
}

TEST(FlashCache, FetchWaitsPerMissingWordAsAcrSaysAndPrefetchHidesTheSequentialOnes) {
  struct Case {
    const char* what;
    // In order: wait states, prefetch, instruction cache, data cache.
    emu::FlashTiming acr;
    bool branched;
    uint32_t cold, warm;  // wait cycles of a 24-byte fetch (three words), then again
  };
  // Three missing words at 3 waits cost 9; with prefetch only the branch target's word waits, so
  // 3.
  const Case cases[] = {
      {"three wait states, caches on", {3, false, true, true}, true, 9, 0},
      {"no wait states", {0, false, true, true}, true, 0, 0},
      {"instruction cache off", {3, false, false, true}, true, 9, 9},
      {"prefetch on, reached by a branch", {3, true, true, true}, true, 3, 0},
      {"prefetch on, straight on", {3, true, true, true}, false, 0, 0},
  };
  for (const Case& c : cases) {
    // A fresh accelerator per case, or the first fetch would not be cold.
    emu::FlashAccelerator flash(kFlashBytes);
    EXPECT_EQ(flash.fetch(c.acr, 5 * kLine, 24, c.branched), c.cold) << c.what;
    EXPECT_EQ(flash.fetch(c.acr, 5 * kLine, 24, c.branched), c.warm) << c.what << ", again";
  }
  // Literal loads go through the data cache alone.
  emu::FlashAccelerator flash(kFlashBytes);
  const emu::FlashTiming acr{3, false, true, true};
  EXPECT_EQ(flash.load(acr, 5 * kLine), 3u);
  EXPECT_EQ(flash.load(acr, 5 * kLine + 4), 0u) << "the same 64-bit word";
  EXPECT_EQ(flash.fetch(acr, 5 * kLine, 8, true), 3u) << "the instruction cache does not have it";
  EXPECT_EQ(flash.dcacheMisses(), 1u);
  EXPECT_EQ(flash.icacheMisses(), 1u);
}
