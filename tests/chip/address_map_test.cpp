// The board's address space: the register an address names (through the
// cache, in both runners' address forms), and what DMA1 reaches: the
// runner's memory directly and the registers through the bus.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "address_map.h"
#include "bus.h"
#include "stm32l432_blocks.h"

namespace {

using sim::blocks::kSpi1;
using sim::blocks::kTim2;

// A block that answers with its offset and keeps the last write.
class Block : public sim::Peripheral {
 public:
  Block(const char* name, uint32_t base, uint32_t size) : Peripheral(name, base, size) {}
  uint32_t read(uint32_t offset, unsigned) override { return offset & 0xFF; }
  void write(uint32_t offset, uint64_t value, unsigned) override { last = {offset, value}; }
  struct {
    uint32_t offset;
    uint64_t value;
  } last{};
};

// 256 bytes of RAM at 0x20000000 of which the last 16 are read-only (as
// flash is to DMA1), and, as in the host build, a register window at
// kWindow that stands for the device addresses from 0x40000000.
class Region : public sim::MemoryRegion {
 public:
  static constexpr uint64_t kRam = 0x20000000u, kWindow = 0x7F0000000000u;
  std::vector<uint8_t> ram = std::vector<uint8_t>(256, 0);
  bool windows = false;
  uint8_t* bytes(uint64_t addr, uint64_t n, bool write) override {
    const uint64_t end = write ? 240 : 256;
    return addr - kRam < end && n <= end - (addr - kRam) ? &ram[addr - kRam] : nullptr;
  }
  bool registerAddress(uint64_t addr, uint32_t& device) const override {
    if (!windows) return MemoryRegion::registerAddress(addr, device);
    if (addr - kWindow >= 0x08000000u) return false;
    device = static_cast<uint32_t>(0x40000000u + (addr - kWindow));
    return true;
  }
};

struct Map : ::testing::Test {
  sim::Bus bus;
  Block spi{"SPI1", kSpi1.base, kSpi1.size}, tim2{"TIM2", kTim2.base, kTim2.size};
  Region region;
  sim::AddressMap map{bus, region};
  Map() {
    bus.attach(spi);
    bus.attach(tim2);
  }
};

TEST_F(Map, FindsTheRegisterAnAddressNamesAndKeepsIt) {
  const struct Case {
    const char* what;
    bool windows;
    uint64_t key;
    Block* model;  // nullptr: names no register
    uint32_t addr;
  } cases[] = {
      {"a device address", false, kSpi1.base + 0xC, &spi, kSpi1.base + 0xC},
      {"the same offset of another block", false, kTim2.base + 0xC, &tim2, kTim2.base + 0xC},
      {"an address no block claims", false, 0x50000000u, nullptr, 0},
      {"memory", false, Region::kRam, nullptr, 0},
      {"a host pointer into the window", true, Region::kWindow + (kSpi1.base - 0x40000000u) + 8, &spi, kSpi1.base + 8},
      {"a host pointer outside it", true, Region::kWindow - 4, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    region.windows = c.windows;
    for (int pass = 0; pass < 2; ++pass) {  // resolved, then from the cache
      const sim::AddressMap::Register* r = map.find(c.key);
      if (!c.model) {
        EXPECT_EQ(r, nullptr);
        continue;
      }
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->model, c.model);
      EXPECT_EQ(r->addr, c.addr);
      EXPECT_EQ(r->offset, c.addr - c.model->base());
      EXPECT_EQ(&map.cached(c.key), r);
    }
  }
}

TEST_F(Map, DmaReachesTheRunnersMemoryDirectlyAndTheRegistersThroughTheBus) {
  uint8_t v = 0;
  region.ram[3] = 0x5A;
  ASSERT_TRUE(map.load8(Region::kRam + 3, v));
  EXPECT_EQ(v, 0x5A);
  ASSERT_TRUE(map.store8(Region::kRam + 4, 0xA5));
  EXPECT_EQ(region.ram[4], 0xA5);
  EXPECT_FALSE(map.store8(Region::kRam + 250, 1));  // read-only memory, no register either
  EXPECT_EQ(region.ram[250], 0);
  ASSERT_TRUE(map.load8(Region::kRam + 250, v));
  ASSERT_TRUE(map.load8(kSpi1.base + 0xC, v));
  EXPECT_EQ(v, 0x0C);
  ASSERT_TRUE(map.store8(kSpi1.base + 0xC, 0x42));
  EXPECT_EQ(spi.last.offset, 0xCu);
  EXPECT_EQ(spi.last.value, 0x42u);
  EXPECT_FALSE(map.load8(0x50000000u, v));
  EXPECT_FALSE(map.store8(uint64_t{1} << 40, 1));
  region.windows = true;  // the host build: a register by its window address
  ASSERT_TRUE(map.store8(Region::kWindow + (kSpi1.base - 0x40000000u) + 0xC, 0x43));
  EXPECT_EQ(spi.last.value, 0x43u);
}

TEST_F(Map, ARunOfMemoryIsCopiedAndARunThatLeavesItStopsWhereNothingAnswers) {
  for (int i = 0; i < 256; ++i) region.ram[i] = static_cast<uint8_t>(i);
  uint8_t out[32] = {};
  EXPECT_EQ(map.loadRun(Region::kRam + 16, 1, out, 8), 8u);
  EXPECT_EQ(out[0], 16);
  EXPECT_EQ(out[7], 23);
  EXPECT_EQ(map.loadRun(Region::kRam, 4, out, 4), 4u);  // strided: byte by byte
  EXPECT_EQ(out[3], 12);
  EXPECT_EQ(map.loadRun(Region::kRam + 250, 1, out, 10), 6u);  // the last 6 bytes, then nothing
  EXPECT_EQ(out[5], 255);
}

}  // namespace
