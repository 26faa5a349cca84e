// The address map that every model hangs on: the bus routes an access to
// the block that claims its address and refuses one that no block claims.
#include <gtest/gtest.h>

#include "bus.h"
#include "stm32l432_blocks.h"

namespace {

class Block : public sim::Peripheral {
 public:
  Block(const char* name, uint32_t base, uint32_t size) : Peripheral(name, base, size) {}
  uint32_t read(uint32_t offset, unsigned) override { return offset; }
  void write(uint32_t offset, uint64_t value, unsigned) override { last = {offset, value}; }
  struct {
    uint32_t offset;
    uint64_t value;
  } last{};
};

TEST(Bus, RoutesByAddressAndRefusesUnclaimed) {
  sim::Bus bus;
  using sim::blocks::kNvic;
  using sim::blocks::kRcc;
  using sim::blocks::kSpi1;
  Block rcc("RCC", kRcc.base, kRcc.size), nvic("NVIC", kNvic.base, kNvic.size), spi("SPI1", kSpi1.base, kSpi1.size);
  bus.attach(rcc);
  bus.attach(nvic);
  bus.attach(spi);
  uint32_t v = 0;
  ASSERT_TRUE(bus.read(kRcc.base + 8, 4, v));
  EXPECT_EQ(v, 8u);
  ASSERT_TRUE(bus.write(kNvic.base + 0xE00, 0x1234, 4));  // STIR, in the block's last page
  EXPECT_EQ(nvic.last.offset, 0xE00u);
  EXPECT_EQ(bus.find(kSpi1.base + 0xC), &spi);
  EXPECT_EQ(bus.find(kSpi1.base + kSpi1.size), nullptr);  // one past SPI1
  EXPECT_EQ(bus.find(sim::blocks::kTim2.base), nullptr);  // no block attached there
  EXPECT_EQ(bus.find(kNvic.base - 0x100), nullptr);
  EXPECT_FALSE(bus.read(0x50000000, 4, v));
}

}  // namespace
