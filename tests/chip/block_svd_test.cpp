// The models' block descriptions (sim/chip/stm32l432_blocks.h) held against
// the chip maker's SVD of the STM32L432, read with tinyxml2: base address,
// interrupt numbers, and for every register its offset, name and reset
// value. Where the SVD is
// known to be wrong, or names a register differently from the firmware,
// the case is listed below with its reason. The core blocks (NVIC, SCB,
// SysTick) come from the architecture and are not in the SVD.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "paths.h"
#include "stm32l432_blocks.h"

namespace {

using tinyxml2::XMLElement;

struct SvdRegister {
  std::string name;
  uint32_t offset = 0;
  uint32_t reset = 0;
};

struct SvdPeripheral {
  uint32_t base = 0;
  std::vector<SvdRegister> registers;
};

struct Svd {
  std::map<std::string, SvdPeripheral> peripherals;
  std::map<std::string, int> interrupts;
};

uint32_t number(const XMLElement* e, uint32_t otherwise = 0) {
  return e && e->GetText() ? static_cast<uint32_t>(std::strtoul(e->GetText(), nullptr, 0)) : otherwise;
}
std::string text(const XMLElement* e, const char* otherwise = "") {
  return e && e->GetText() ? e->GetText() : otherwise;
}

SvdPeripheral readPeripheral(const XMLElement* p, const XMLElement* device) {
  SvdPeripheral out;
  out.base = number(p->FirstChildElement("baseAddress"));
  const uint32_t deviceReset = number(device->FirstChildElement("resetValue"));
  const XMLElement* regs = p->FirstChildElement("registers");
  for (const XMLElement* r = regs ? regs->FirstChildElement("register") : nullptr; r;
       r = r->NextSiblingElement("register")) {
    SvdRegister reg;
    reg.name = text(r->FirstChildElement("name"));
    reg.offset = number(r->FirstChildElement("addressOffset"));
    reg.reset = number(r->FirstChildElement("resetValue"), deviceReset);
    out.registers.push_back(reg);
  }
  return out;
}

// Reads the peripherals (registers of a derived one are those it derives
// from) and the interrupts. False when the file is absent or not an SVD.
bool readSvd(const std::string& path, Svd& out) {
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return false;
  const XMLElement* device = doc.FirstChildElement("device");
  const XMLElement* list = device ? device->FirstChildElement("peripherals") : nullptr;
  if (!list) return false;
  std::map<std::string, const XMLElement*> byName;
  for (const XMLElement* p = list->FirstChildElement("peripheral"); p; p = p->NextSiblingElement("peripheral"))
    byName[text(p->FirstChildElement("name"))] = p;
  for (const auto& [name, p] : byName) {
    const XMLElement* source = p;
    if (const char* from = p->Attribute("derivedFrom"))
      if (byName.count(from)) source = byName.at(from);
    SvdPeripheral periph = readPeripheral(source, device);
    periph.base = number(p->FirstChildElement("baseAddress"));
    out.peripherals[name] = periph;
    for (const XMLElement* i = p->FirstChildElement("interrupt"); i; i = i->NextSiblingElement("interrupt"))
      out.interrupts[text(i->FirstChildElement("name"))] = static_cast<int>(number(i->FirstChildElement("value")));
  }
  return true;
}

// Known differences, with the reason the description holds.
struct Exception {
  const char* block;  // "*" for every block
  const char* reg;
  const char* what;     // "name", "reset" or "missing"
  const char* svdName;  // for "name": the SVD's name for the register
  const char* why;
};
const Exception kExceptions[] = {
    {"*", "AFR[0]", "name", "AFRL", "the firmware's GPIO_TypeDef has AFR[2]"},
    {"*", "AFR[1]", "name", "AFRH", "the firmware's GPIO_TypeDef has AFR[2]"},
    {"*", "BRR", "missing", "", "the L4 ports' bit reset register is not in this SVD"},
    {"*", "ASCR", "missing", "", "the analog switch register is not in this SVD"},
    {"*", "MODER", "reset", "", "the SVD gives another part's values; every pin but the debug port resets to analog"},
    {"*", "OSPEEDR", "reset", "", "the SVD gives another part's values (the debug pins' speeds)"},
    {"*", "PUPDR", "reset", "", "the SVD gives another part's values (the debug pins' pulls)"},
    {"DBGMCU", "APB2FZ", "name", "APB2FZR", "the firmware names it APB2FZ"},
    {"DBGMCU", "IDCODE", "reset", "", "the SVD gives 0; the device identifier of this part is read from the chip"},
    {"TIM1", "CCMR1", "name", "CCMR1_Output", "one register with an input and an output view"},
    {"TIM1", "CCMR2", "name", "CCMR2_Output", "one register with an input and an output view"},
    {"TIM1", "CCMR3", "name", "CCMR3_Output", "the firmware names it CCMR3"},
    {"TIM2", "CCMR1", "name", "CCMR1_Output", "one register with an input and an output view"},
    {"TIM2", "CCMR2", "name", "CCMR2_Output", "one register with an input and an output view"},
    {"TIM2", "OR1", "name", "OR", "the firmware names it OR1"},
    {"*", "ARR", "reset", "", "the auto-reload register resets to all ones on the chip; the SVD says 0"},
    {"SPI1", "CR2", "reset", "", "DS resets to 0111 (8-bit frames); the SVD says 0"},
    {"RCC", "CRRCR", "reset", "", "the SVD repeats CSR's reset value; HSI48 is off after reset"},
    {"RCC", "CCIPR2", "missing", "", "the second clock selection register (I2C4SEL) is not in this SVD"},
};

const Exception* exception(const std::string& block, const std::string& reg, const std::string& what) {
  for (const Exception& e : kExceptions)
    if ((block == e.block || std::string(e.block) == "*") && reg == e.reg && what == e.what) return &e;
  return nullptr;
}

// The firmware names DMA1's channel interrupts DMA1_ChannelN; the SVD DMA1_CHN.
std::string svdInterruptName(const std::string& name) {
  const std::string dma = "DMA1_Channel";
  return name.rfind(dma, 0) == 0 ? "DMA1_CH" + name.substr(dma.size()) : name;
}

class BlockSvd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    path_ = std::string(testpaths::sharedData()) + "/svd/STM32L432.svd";
    svd_ = new Svd;
    if (!readSvd(path_, *svd_)) {
      delete svd_;
      svd_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete svd_;
    svd_ = nullptr;
  }
  void SetUp() override {
    if (!svd_) GTEST_SKIP() << "no SVD at " << path_ << " (the shared data folder is not beside this clone)";
  }
  // The blocks of the description that the SVD describes.
  static std::vector<const sim::PeripheralInfo*> chipBlocks() {
    std::vector<const sim::PeripheralInfo*> out;
    for (const sim::PeripheralInfo* b : sim::blocks::kAll)
      if (b->base < 0xE0000000u || b->base >= 0xE0040000u) out.push_back(b);  // not the core's private bus
    return out;
  }
  static std::string path_;
  static Svd* svd_;
};
std::string BlockSvd::path_;
Svd* BlockSvd::svd_ = nullptr;

TEST_F(BlockSvd, BaseAddressesAndInterruptNumbersMatch) {
  for (const sim::PeripheralInfo* b : chipBlocks()) {
    SCOPED_TRACE(b->name);
    ASSERT_TRUE(svd_->peripherals.count(b->name)) << "not in the SVD";
    EXPECT_EQ(svd_->peripherals.at(b->name).base, b->base);
    for (uint32_t i = 0; i < b->irqCount; ++i) {
      const std::string name = svdInterruptName(b->irqs[i].name);
      ASSERT_TRUE(svd_->interrupts.count(name)) << name;
      EXPECT_EQ(svd_->interrupts.at(name), b->irqs[i].number) << name;
    }
  }
}

TEST_F(BlockSvd, EveryRegisterIsAtTheSvdsOffsetWithItsNameAndResetValue) {
  for (const sim::PeripheralInfo* b : chipBlocks()) {
    const SvdPeripheral& p = svd_->peripherals.at(b->name);
    for (uint32_t i = 0; i < b->registerCount; ++i) {
      const sim::RegisterRow& r = b->registers[i];
      SCOPED_TRACE(std::string(b->name) + " " + r.name);
      const SvdRegister* s = nullptr;
      for (const SvdRegister& candidate : p.registers)
        if (candidate.offset == r.offset && !s) s = &candidate;
      if (!s) {
        EXPECT_NE(exception(b->name, r.name, "missing"), nullptr) << "no SVD register at offset " << r.offset;
        continue;
      }
      const Exception* renamed = exception(b->name, r.name, "name");
      EXPECT_EQ(s->name, renamed ? renamed->svdName : r.name);
      if (!exception(b->name, r.name, "reset")) {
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
