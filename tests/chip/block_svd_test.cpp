// The models' block descriptions (sim/chip/stm32l432_blocks.h) held against
// the chip maker's SVD of the STM32L432: base address, interrupt numbers,
// and for every register its offset, name and reset value. Where the SVD is
// known to be wrong, or names a register differently from the firmware, the
// exception comes from the one list of the SVD's known faults
// (tests/support/svd_known_faults.cpp). The core blocks (NVIC, SCB, SysTick)
// come from the architecture and are not in the SVD.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "stm32l432_blocks.h"
#include "svd.h"
#include "svd_known_faults.h"

namespace {

class BlockSvd : public ::testing::Test {
 protected:
  void SetUp() override {
    const svd::Load& load = svd::chip();
    if (load.absent) GTEST_SKIP() << load.error << " (the shared data folder is not beside this clone)";
    ASSERT_TRUE(load.device) << load.error;
    svd_ = load.device.get();
  }
  // The blocks of the description that the SVD describes.
  static std::vector<const sim::PeripheralInfo*> chipBlocks() {
    std::vector<const sim::PeripheralInfo*> out;
    for (const sim::PeripheralInfo* b : sim::blocks::kAll)
      if (b->base < 0xE0000000u || b->base >= 0xE0040000u) out.push_back(b);  // not the core's private bus
    return out;
  }
  const svd::Device* svd_ = nullptr;
};

TEST_F(BlockSvd, BaseAddressesAndInterruptNumbersMatch) {
  for (const sim::PeripheralInfo* b : chipBlocks()) {
    SCOPED_TRACE(b->name);
    const svd::Peripheral* p = svd_->peripheral(b->name);
    ASSERT_NE(p, nullptr) << "not in the SVD";
    EXPECT_EQ(p->base, b->base);
    for (uint32_t i = 0; i < b->irqCount; ++i) {
      const std::string name = b->irqs[i].name;
      bool found = false;
      for (const auto& [svdName, number] : svd_->interrupts) {
        if (svd::ourInterruptName(svdName) != name) continue;
        found = true;
        EXPECT_EQ(number, b->irqs[i].number) << name << " (the SVD's " << svdName << ")";
      }
      EXPECT_TRUE(found) << "no interrupt " << name << " in the SVD";
    }
  }
}

TEST_F(BlockSvd, EveryRegisterIsAtTheSvdsOffsetWithItsNameAndResetValue) {
  for (const sim::PeripheralInfo* b : chipBlocks()) {
    const svd::Peripheral* p = svd_->peripheral(b->name);
    ASSERT_NE(p, nullptr) << b->name << " not in the SVD";
    for (uint32_t i = 0; i < b->registerCount; ++i) {
      const sim::RegisterRow& r = b->registers[i];
      SCOPED_TRACE(std::string(b->name) + " " + r.name);
      const svd::Register* s = p->at(r.offset);
      if (!s) {
        EXPECT_NE(svd::knownFault(svd::Fault::RegisterMissing, b->name, r.name), nullptr)
            << "no SVD register at offset " << r.offset;
        continue;
      }
      EXPECT_EQ(s->name, svd::svdRegisterName(b->name, r.name));
      if (!svd::knownFault(svd::Fault::ResetValue, b->name, s->name)) {
        EXPECT_EQ(s->reset, r.reset) << "reset value";
      }
    }
  }
}

TEST(BlockDescriptions, RulesAndDmaLinesNameRegistersOfTheirBlock) {
  for (const sim::PeripheralInfo* b : sim::blocks::kAll) {
    SCOPED_TRACE(b->name);
    auto has = [b](uint32_t offset) {
      for (uint32_t i = 0; i < b->registerCount; ++i)
        if (b->registers[i].offset == offset) return true;
      return false;
    };
    for (uint32_t i = 0; i < b->ruleCount; ++i) {
      EXPECT_TRUE(has(b->rules[i].offset)) << "rule on offset " << b->rules[i].offset;
      EXPECT_TRUE(has(b->rules[i].whileOffset)) << "rule condition at offset " << b->rules[i].whileOffset;
    }
    for (uint32_t i = 0; i < b->dmaLineCount; ++i) {
      EXPECT_GE(b->dmaLines[i].channel, 1);
      EXPECT_LE(b->dmaLines[i].channel, static_cast<int>(sim::blocks::dma::kChannels));
    }
  }
}

}  // namespace
