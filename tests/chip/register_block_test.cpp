// The register base's count of writes that change a field the model does
// not implement: such a write is the firmware relying on behaviour the
// model lacks, so the report names the register and field. A write that
// leaves the field as it was, touches only implemented fields, hits a
// read-only field or is refused by the chip is not counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "register_block_impl.h"

namespace {

using sim::Access;
using sim::Field;
using sim::Modelled;
using sim::RegisterRow;

// A block with one implemented field, stored and trigger fields the model
// lacks, a read-only one, and one fixed while the block is enabled.
constexpr Field kCtl[] = {
    {"EN", 0, 1},
    {"FAST", 4, 1, Access::ReadWrite, Modelled::No, {"CTL", "EN"}},
    {"SPARE", 8, 4, Access::ReadWrite, Modelled::No},
    {"KICK", 16, 1, Access::WriteOnly, Modelled::No},
    {"BUSY", 31, 1, Access::ReadOnly, Modelled::No},
};
constexpr Field kData[] = {{"DATA", 0, 16}};
constexpr RegisterRow kRows[] = {{"CTL", 0x0, 0x00000300, kCtl}, {"DATA", 0x4, 0, kData}};
constexpr auto kRules = sim::rulesOf<sim::ruleCount(kRows, 2)>(kRows, 2);
constexpr sim::PeripheralInfo kBlock{"BLK", 0x40000000u, 0x400u, {0, 0}, nullptr, 0, kRows, 2, kRules.data(),
                                     static_cast<uint32_t>(kRules.size())};

class Plain : public sim::RegisterBlock<Plain> {
 public:
  Plain() : RegisterBlock(kBlock) {}

 private:
  friend class sim::RegisterBlock<Plain>;
  uint32_t readReg(uint32_t offset, uint32_t) { return fetch(offset); }
  void writeReg(uint32_t offset, uint64_t value, uint32_t mask) { store(offset, static_cast<uint32_t>(value), mask); }
};

uint64_t countOf(const sim::Peripheral& p, const std::string& field) {
  for (const sim::UnmodelledWrites& u : p.unmodelledWrites())
    if (field == u.field) return u.count;
  return 0;
}

struct Write {
  uint32_t offset, value;
  unsigned size;
};

struct Case {
  const char* what;
  Write setUp;  // size 0: none
  Write write;  // the write under test
  const char* field;
  uint64_t counted;
};

const Case kCases[] = {
    {"a stored field changed", {0, 0, 0}, {0x0, 0x00000500, 4}, "SPARE", 1},
    {"a stored field written with its value", {0, 0, 0}, {0x0, 0x00000301, 4}, "SPARE", 0},
    {"only the implemented field changed", {0, 0, 0}, {0x0, 0x00000301, 4}, "EN", 0},
    {"a byte write changing the field", {0, 0, 0}, {0x1, 0x07, 1}, "SPARE", 1},
    {"a byte write of another lane", {0, 0, 0}, {0x0, 0x01, 1}, "SPARE", 0},
    {"a trigger written 1", {0, 0, 0}, {0x0, 0x00010300, 4}, "KICK", 1},
    {"a trigger written 0", {0, 0, 0}, {0x0, 0x00000300, 4}, "KICK", 0},
    {"a read-only field written", {0, 0, 0}, {0x0, 0x80000300, 4}, "BUSY", 0},
    {"a field changed while it may change", {0, 0, 0}, {0x0, 0x00000310, 4}, "FAST", 1},
    {"a field the chip keeps fixed", {0x0, 0x00000301, 4}, {0x0, 0x00000311, 4}, "FAST", 0},
    {"a register without such fields", {0, 0, 0}, {0x4, 0x1234, 4}, "SPARE", 0},
};

TEST(UnmodelledWrites, AWriteIsCountedWhenItChangesAFieldTheModelLacks) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Plain block;
    if (c.setUp.size) block.write(c.setUp.offset, c.setUp.value, c.setUp.size);
    block.write(c.write.offset, c.write.value, c.write.size);
    EXPECT_EQ(countOf(block, c.field), c.counted);
    uint64_t total = 0;
    for (const sim::UnmodelledWrites& u : block.unmodelledWrites()) total += u.count;
    EXPECT_EQ(total, c.counted) << "another field was counted";
  }
}

TEST(UnmodelledWrites, CountsArePerRegisterAndFieldAndKeepAdding) {
  Plain block;
  block.write(0x0, 0x00000500, 4);  // SPARE
  block.write(0x0, 0x00000500, 4);  // unchanged
  block.write(0x0, 0x00010600, 4);  // SPARE and KICK
  block.write(0x0, 0x00010600, 4);  // KICK again: a trigger acts at each write
  const auto counts = block.unmodelledWrites();
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_STREQ(counts[0].reg, "CTL");
  EXPECT_STREQ(counts[0].field, "SPARE");
  EXPECT_EQ(counts[0].count, 2u);
  EXPECT_STREQ(counts[1].reg, "CTL");
  EXPECT_STREQ(counts[1].field, "KICK");
  EXPECT_EQ(counts[1].count, 2u);
  EXPECT_EQ(block.read(0x0, 4), 0x00000600u) << "the field keeps what is written";
}

}  // namespace
