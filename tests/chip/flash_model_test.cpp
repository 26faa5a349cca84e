// The flash interface's lock sequences: CR opens only after the two KEYR
// keys in order, the option bytes only after that and the two OPTKEYR keys;
// a wrong key keeps the register locked until reset.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "flash_model.h"
#include "stm32l432_blocks.h"

namespace {

using sim::blocks::kFlash;
namespace flash = sim::blocks::flash;

const uint32_t kKeyr = kFlash.offsetOf("KEYR"), kOptkeyr = kFlash.offsetOf("OPTKEYR"), kCr = kFlash.offsetOf("CR");
const uint32_t kLock = kFlash.bits("CR", "LOCK"), kOptLock = kFlash.bits("CR", "OPTLOCK");

TEST(FlashModel, KeySequencesOpenTheLocksOnlyInOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, uint32_t>> writes;  // register offset, value
    bool locked, optionsLocked;
  };
  const Case cases[] = {
      {"reset", {}, true, true},
      {"both keys", {{kKeyr, flash::kKey1}, {kKeyr, flash::kKey2}}, false, true},
      {"keys swapped", {{kKeyr, flash::kKey2}, {kKeyr, flash::kKey1}}, true, true},
      {"a wrong key locks until reset",
       {{kKeyr, flash::kKey2}, {kKeyr, flash::kKey1}, {kKeyr, flash::kKey2}},
       true,
       true},
      {"option keys need CR open", {{kOptkeyr, flash::kOptKey1}, {kOptkeyr, flash::kOptKey2}}, true, true},
      {"all four keys",
       {{kKeyr, flash::kKey1}, {kKeyr, flash::kKey2}, {kOptkeyr, flash::kOptKey1}, {kOptkeyr, flash::kOptKey2}},
       false,
       false},
      {"option keys swapped",
       {{kKeyr, flash::kKey1}, {kKeyr, flash::kKey2}, {kOptkeyr, flash::kOptKey2}, {kOptkeyr, flash::kOptKey1}},
       false,
       true},
      {"locked again by software, opened again",
       {{kKeyr, flash::kKey1}, {kKeyr, flash::kKey2}, {kCr, kLock}, {kKeyr, flash::kKey1}, {kKeyr, flash::kKey2}},
       false,
       true},
  };
  for (const Case& c : cases) {
    sim::FlashModel f;
    for (const auto& [offset, value] : c.writes) f.write(offset, value, 4);
    const uint32_t cr = f.read(kCr, 4);
    EXPECT_EQ((cr & kLock) != 0, c.locked) << c.what;
    EXPECT_EQ((cr & kOptLock) != 0, c.optionsLocked) << c.what;
  }
}

}  // namespace
