// The models' block descriptions (sim/chip/stm32l432_blocks.h) held against
// the chip maker's SVD of the STM32L432: base address, interrupt numbers,
// for every register its offset, name and reset value, and for every
// register described by fields each field's position, width and access,
// and that no field of the SVD is missing from it. Where the SVD is
// known to be wrong, or names a register differently from the firmware, the
// exception comes from the one list of the SVD's known faults
// (tests/support/svd_known_faults.cpp). The core blocks (NVIC, SCB, SysTick)
// come from the architecture and are not in the SVD.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <tuple>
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

const char* accessName(sim::Access a) {
  switch (a) {
    case sim::Access::ReadWrite: return "ReadWrite";
    case sim::Access::ReadOnly: return "ReadOnly";
    case sim::Access::WriteOnly: return "WriteOnly";
    case sim::Access::WriteOneToClear: return "WriteOneToClear";
    case sim::Access::WriteZeroToClear: return "WriteZeroToClear";
    case sim::Access::ReadToClear: return "ReadToClear";
  }
  return "?";
}

// The SVD's access of a field as our access modes name it; none for a mode
// they do not have (a set-on-write field, say).
std::optional<sim::Access> accessOf(const svd::Field& f) {
  if (f.readAction == "clear") return sim::Access::ReadToClear;
  if (f.modifiedWriteValues == "oneToClear") return sim::Access::WriteOneToClear;
  if (f.modifiedWriteValues == "zeroToClear") return sim::Access::WriteZeroToClear;
  if (!f.modifiedWriteValues.empty() && f.modifiedWriteValues != "modify") return std::nullopt;
  if (f.access.empty() || f.access == "read-write" || f.access == "read-writeOnce") return sim::Access::ReadWrite;
  if (f.access == "read-only") return sim::Access::ReadOnly;
  if (f.access == "write-only" || f.access == "writeOnce") return sim::Access::WriteOnly;
  return std::nullopt;
}

const sim::Field* fieldOf(const sim::RegisterRow& r, const std::string& name) {
  for (uint32_t i = 0; i < r.fieldCount; ++i)
    if (name == r.fields[i].name) return &r.fields[i];
  return nullptr;
}

// The fields of every row that lists them, against the fields of the SVD's
// register at that offset: the same position, width and access; each of the
// SVD's fields in the row; each of ours in the SVD. The known faults that
// excuse a difference are those the check consulted; one listed for a
// register described by fields that excuses nothing is out of date.
TEST_F(BlockSvd, EveryFieldOfARowWithFieldsIsTheSvdsField) {
  std::set<const svd::KnownFault*> used;
  auto fault = [&used](svd::Fault kind, const std::string& periph, const std::string& reg, const std::string& field) {
    const svd::KnownFault* f = svd::knownFault(kind, periph, reg, field);
    if (f) used.insert(f);
    return f;
  };
  std::set<std::pair<std::string, std::string>> checkedRegs;  // (block, the SVD's register name)
  uint32_t fields = 0, rows = 0, rowsWithout = 0, rowsNotInSvd = 0;
  std::set<std::string> blocks;
  for (const sim::PeripheralInfo* b : chipBlocks()) {
    const svd::Peripheral* p = svd_->peripheral(b->name);
    ASSERT_NE(p, nullptr) << b->name << " not in the SVD";
    for (uint32_t i = 0; i < b->registerCount; ++i) {
      const sim::RegisterRow& r = b->registers[i];
      if (r.fieldCount == 0) {
        ++rowsWithout;
        continue;
      }
      SCOPED_TRACE(std::string(b->name) + " " + r.name);
      const svd::Register* s = p->reg(svd::svdRegisterName(b->name, r.name));
      if (!s) {
        ++rowsNotInSvd;  // a register the SVD leaves out: the register test holds it to the list
        continue;
      }
      ++rows;
      blocks.insert(b->name);
      checkedRegs.insert({b->name, s->name});
      // The SVD's views of the register at the same offset (the input and
      // output views of a capture/compare mode register) name fields of it too.
      std::vector<const svd::Register*> views{s};
      for (const svd::Register& v : p->registers)
        if (v.offset == s->offset && &v != s && fault(svd::Fault::RegisterView, b->name, v.name, ""))
          views.push_back(&v);

      uint32_t covered = 0;
      for (const svd::Register* v : views) {
        for (const svd::Field& f : v->fields) {
          if (fault(svd::Fault::NotAField, b->name, v->name, f.name)) continue;
          const std::string name = svd::ourFieldName(b->name, v->name, f.name);
          if (name != f.name) fault(svd::Fault::FieldName, b->name, v->name, f.name);
          const sim::Field* ours = fieldOf(r, name);
          if (!ours) {
            if (v == s && !fault(svd::Fault::FieldOmitted, b->name, v->name, f.name))
              ADD_FAILURE() << "the SVD's field " << f.name << " (bits " << f.lsb << ".." << f.lsb + f.width - 1
                            << ") is not in the row";
            continue;
          }
          ++fields;
          covered |= ours->mask();
          const svd::KnownFault* moved = fault(svd::Fault::FieldPosition, b->name, v->name, f.name);
          EXPECT_EQ(unsigned{ours->lsb}, moved ? moved->bits : f.lsb) << name << ": position";
          if (const svd::KnownFault* bits = fault(svd::Fault::FieldBits, b->name, v->name, f.name)) {
            const sim::Field* rest = *bits->ours ? fieldOf(r, bits->ours) : nullptr;
            if (rest) covered |= rest->mask();
            EXPECT_EQ(ours->mask() | (rest ? rest->mask() : 0), bits->bits << f.lsb)
                << name << (*bits->ours ? " with " : "") << bits->ours << ": its bits (" << bits->why << ")";
          } else {
            EXPECT_EQ(unsigned{ours->width}, f.width) << name << ": width";
          }
          const std::optional<sim::Access> svdAccess = accessOf(f);
          if (svdAccess && *svdAccess == ours->access) continue;
          const svd::KnownFault* wrong = fault(svd::Fault::FieldAccess, b->name, v->name, f.name);
          if (wrong && std::string(wrong->field) == "*" && svdAccess != sim::Access::ReadWrite) wrong = nullptr;
          if (!wrong)
            ADD_FAILURE() << name << ": access " << accessName(ours->access) << ", the SVD's " << f.access
                          << (f.modifiedWriteValues.empty() ? "" : " " + f.modifiedWriteValues)
                          << (f.readAction.empty() ? "" : " read " + f.readAction);
          else
            EXPECT_STREQ(accessName(ours->access), wrong->ours) << name << ": access (" << wrong->why << ")";
        }
      }
      for (uint32_t k = 0; k < r.fieldCount; ++k) {
        const sim::Field& ours = r.fields[k];
        if ((covered & ours.mask()) == ours.mask() && ours.mask()) continue;
        if (!fault(svd::Fault::FieldNotInSvd, b->name, s->name, ours.name))
          ADD_FAILURE() << "our field " << ours.name << " is not in the SVD ("
                        << svd::svdFieldName(b->name, s->name, ours.name) << ")";
      }
    }
  }
  // A listed fault of a field of a register held against the SVD here that
  // excused nothing.
  for (const svd::KnownFault& f : svd::knownFaults()) {
    if (!*f.field || used.count(&f)) continue;
    for (const auto& [block, reg] : checkedRegs)
      if (svd::knownFault(f.kind, block, f.reg, f.field) == &f && reg == f.reg)
        ADD_FAILURE() << "the known fault of " << block << " " << f.reg << " " << f.field << " (" << f.why
                      << ") excuses nothing: the row agrees with the SVD there";
  }
  std::cout << "[ fields   ] " << fields << " fields of " << rows << " registers in " << blocks.size()
            << " blocks held against the SVD; " << rowsWithout << " registers without fields, " << rowsNotInSvd
            << " with fields the SVD does not have\n";
}

// The chip's SVD marks no field as cleared by a write or a read; a file
// that does gives those modes, a field taking them from its register.
TEST(SvdAccess, ClearingWritesAndReadsGiveTheClearingModes) {
  const std::string path = ::testing::TempDir() + "block_svd_test_access.svd";
  std::ofstream(path) << R"(<device><peripherals><peripheral><name>X</name><baseAddress>0</baseAddress><registers>
    <register><name>SR</name><addressOffset>0</addressOffset><access>read-write</access>
      <modifiedWriteValues>oneToClear</modifiedWriteValues><fields>
        <field><name>A</name><bitOffset>0</bitOffset><bitWidth>1</bitWidth></field>
        <field><name>B</name><bitOffset>1</bitOffset><bitWidth>1</bitWidth>
          <modifiedWriteValues>zeroToClear</modifiedWriteValues></field>
        <field><name>C</name><bitOffset>2</bitOffset><bitWidth>1</bitWidth><access>read-only</access>
          <modifiedWriteValues>modify</modifiedWriteValues><readAction>clear</readAction></field>
        <field><name>D</name><bitOffset>3</bitOffset><bitWidth>1</bitWidth>
          <modifiedWriteValues>oneToSet</modifiedWriteValues></field>
      </fields></register>
    <register><name>KEY</name><addressOffset>4</addressOffset><access>write-only</access><fields>
        <field><name>K</name><bitOffset>0</bitOffset><bitWidth>16</bitWidth></field>
      </fields></register>
  </registers></peripheral></peripherals></device>)";
  const svd::Load load = svd::read(path);
  ASSERT_TRUE(load.device) << load.error;
  const svd::Register* sr = load.device->reg("X", "SR");
  ASSERT_NE(sr, nullptr);
  EXPECT_EQ(accessOf(*sr->field("A")), sim::Access::WriteOneToClear);
  EXPECT_EQ(accessOf(*sr->field("B")), sim::Access::WriteZeroToClear);
  EXPECT_EQ(accessOf(*sr->field("C")), sim::Access::ReadToClear);
  EXPECT_EQ(accessOf(*sr->field("D")), std::nullopt);  // set by a 1: no mode of ours
  EXPECT_EQ(accessOf(*load.device->reg("X", "KEY")->field("K")), sim::Access::WriteOnly);
}

TEST(SvdKnownFaults, EachIsListedOnceWithItsReason) {
  std::set<std::tuple<svd::Fault, std::string, std::string, std::string>> seen;
  for (const svd::KnownFault& f : svd::knownFaults()) {
    EXPECT_TRUE(seen.insert({f.kind, f.peripheral, f.reg, f.field}).second)
        << f.peripheral << " " << f.reg << " " << f.field << " is listed twice";
    EXPECT_NE(std::string(f.why), "") << f.peripheral << " " << f.reg << " " << f.field;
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
