// Our device definitions held against the chip maker's SVD description of the
// STM32L432: base addresses, register offsets, bit fields and interrupt
// numbers. Where the SVD is known to be wrong, or names a thing differently
// from what the firmware must call it, the exception comes from the one list
// of the SVD's known faults (tests/support/svd_known_faults.cpp). The core
// blocks (NVIC, SCB, SysTick) are not in the SVD and are held against the
// Armv7-M architecture's addresses.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "stm32l432xx.h"
#include "svd.h"
#include "svd_known_faults.h"

namespace {

// Runs tables of our names and values against a parsed SVD model, and against fixed architectural
// numbers where the SVD has nothing to say. Tests on the DeviceSvd fixture need the SVD and are
// skipped when it is absent; the plain TESTs run regardless. Values come from two sources: the
// compiled macros, structs and enums, and the header's own text, parsed by headerFields and the
// interrupt test so that definitions can be looked up by name. Differences in naming or bits pass
// through the svd:: helpers before a mismatch counts as a failure.
uint32_t number(const std::string& text) { return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 0)); }

// Returns an empty string when the file cannot be opened, which looks the same as an empty file;
// the callers therefore assert that the text is not empty before they parse it.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Relies on VGATERM_SOURCE_DIR being a string literal, since adjacent literals are joined by the
// compiler.
const char* const kHeaderPath = VGATERM_SOURCE_DIR "/platform/device/stm32l432xx.h";

// Gives the tests a parsed SVD through svd(). An absent SVD skips the test, while one that is
// there but cannot be parsed fails it, so a damaged file is not mistaken for a missing one.
class DeviceSvd : public ::testing::Test {
 protected:
  void SetUp() override {
    const svd::Load& load = svd::chip();
    // A skip or a fatal failure in SetUp keeps the test body from running, which is why the bodies
    // can call svd() without testing for null.
    if (load.absent) GTEST_SKIP() << load.error << " (the shared data folder is not beside this clone)";
    ASSERT_TRUE(load.device) << "the SVD could not be read: " << load.error;
    // Borrowed from the Load object that svd::chip() returns by reference; the fixture must not
    // delete it.
    svd_ = load.device.get();
  }
  // Dereferences without a check, so it is valid only after SetUp has passed both of its guards.
  const svd::Device& svd() const { return *svd_; }

  const svd::Device* svd_ = nullptr;
};

// Device address of a block: its offset in the host window plus the window's
// place in the device's memory map.
uint32_t periphAddress(uintptr_t hostBase) {
  // Subtracting the window's base first leaves a small offset that fits 32 bits even when host
  // pointers are 64 bits wide. A block 0x4400 into the window gives 0x40004400.
  return static_cast<uint32_t>(hostBase - VGATERM_PERIPH_BASE + 0x40000000UL);
}
// The same conversion for the private peripheral bus, whose device addresses start at 0xE0000000.
// DBGMCU and the core blocks go through here; using periphAddress for them would subtract the
// wrong window base.
uint32_t ppbAddress(uintptr_t hostBase) { return static_cast<uint32_t>(hostBase - VGATERM_PPB_BASE + 0xE0000000UL); }

// ---------------------------------------------------------------------------
// Base addresses
// ---------------------------------------------------------------------------

TEST_F(DeviceSvd, BaseAddressesMatch) {
  struct Case {
    const char* svdName;
    // Already converted to a device address, so it compares directly with the base in the SVD.
    uint32_t ours;
  };
  const Case cases[] = {
      {"TIM2", periphAddress(TIM2_BASE)},     {"USART2", periphAddress(USART2_BASE)},
      {"PWR", periphAddress(PWR_BASE)},       {"SYSCFG", periphAddress(SYSCFG_BASE)},
      {"TIM1", periphAddress(TIM1_BASE)},     {"SPI1", periphAddress(SPI1_BASE)},
      {"USART1", periphAddress(USART1_BASE)}, {"DMA1", periphAddress(DMA1_BASE)},
      {"DMA2", periphAddress(DMA2_BASE)},     {"RCC", periphAddress(RCC_BASE)},
      {"FLASH", periphAddress(FLASH_R_BASE)}, {"GPIOA", periphAddress(GPIOA_BASE)},
      {"GPIOB", periphAddress(GPIOB_BASE)},   {"GPIOC", periphAddress(GPIOC_BASE)},
      {"GPIOH", periphAddress(GPIOH_BASE)},   {"DBGMCU", ppbAddress(DBGMCU_BASE)},
      {"IWDG", periphAddress(IWDG_BASE)},
  };
  for (const Case& c : cases) {
    const svd::Peripheral* p = svd().peripheral(c.svdName);
    // Fatal because p is dereferenced next. A wrong base below is not fatal, so one run reports
    // all the blocks that are off.
    ASSERT_NE(p, nullptr) << c.svdName << " missing from the SVD";
    EXPECT_EQ(p->base, c.ours) << c.svdName;
  }
}

// A DMA channel's registers sit at the SVD's CCRn/CNDTRn/CPARn/CMARn of its
// controller; the request selection at CSELR.
TEST_F(DeviceSvd, DmaChannelAndRequestBlocksMatch) {
  struct Case {
    const char* controller;
    uintptr_t controllerBase;
    // Index 0 holds channel 1, hence the n - 1 in the loop.
    uintptr_t channelBase[7];
    uintptr_t cselrBase;
  };
  const Case cases[] = {
      {"DMA1",
       DMA1_BASE,
       {DMA1_Channel1_BASE, DMA1_Channel2_BASE, DMA1_Channel3_BASE, DMA1_Channel4_BASE, DMA1_Channel5_BASE,
        DMA1_Channel6_BASE, DMA1_Channel7_BASE},
       DMA1_CSELR_BASE},
      {"DMA2",
       DMA2_BASE,
       {DMA2_Channel1_BASE, DMA2_Channel2_BASE, DMA2_Channel3_BASE, DMA2_Channel4_BASE, DMA2_Channel5_BASE,
        DMA2_Channel6_BASE, DMA2_Channel7_BASE},
       DMA2_CSELR_BASE},
  };
  // One register of a channel: the SVD's name without the channel number, and its place within our
  // channel struct.
  struct Member {
    const char* prefix;
    size_t offset;
  };
  // One struct serves all channels, so these offsets count from the channel's base and not from
  // the controller's.
  const Member members[] = {{"CCR", offsetof(DMA_Channel_TypeDef, CCR)},
                            {"CNDTR", offsetof(DMA_Channel_TypeDef, CNDTR)},
                            {"CPAR", offsetof(DMA_Channel_TypeDef, CPAR)},
                            {"CMAR", offsetof(DMA_Channel_TypeDef, CMAR)}};
  for (const Case& c : cases) {
    for (int n = 1; n <= 7; ++n) {
      for (const Member& m : members) {
        // The SVD numbers the registers by channel in one flat list: "CNDTR" and 3 make "CNDTR3".
        std::string name = m.prefix + std::to_string(n);
        const svd::Register* r = svd().reg(c.controller, name);
        ASSERT_NE(r, nullptr) << c.controller << " " << name;
        // Both bases lie in the same host window, so their difference is the device offset and
        // needs no conversion. Channel 3 starts 0x30 into the controller and CNDTR is 4 into the
        // channel, so CNDTR3 is expected at 0x34.
        EXPECT_EQ(c.channelBase[n - 1] - c.controllerBase + m.offset, r->offset) << c.controller << " " << name;
      }
    }
    const svd::Register* cselr = svd().reg(c.controller, "CSELR");
    ASSERT_NE(cselr, nullptr);
    // The request selection has its own struct and base, so its offset is also put together from
    // the two.
    EXPECT_EQ(c.cselrBase - c.controllerBase + offsetof(DMA_Request_TypeDef, CSELR), cselr->offset);
  }
}

// ---------------------------------------------------------------------------
// Register offsets: every register of our structs is where the SVD has it,
// and every register the SVD lists for the block is in our struct.
// ---------------------------------------------------------------------------

// One register of our struct: our name (the SVD's name for it, or the
// register it lacks, is in the list of known faults) and its offset.
struct RegisterCase {
  const char* name;
  // In bytes from the start of the block, the same measure as the SVD's offsets.
  size_t offset;
};

// One block of the SVD with our view of it. What is in neither registers nor notOurs, and is no
// other view of a register of ours, is reported as missing from our struct.
struct BlockCase {
  const char* svdPeripheral;
  std::vector<RegisterCase> registers;
  // An entry is a full register name, a "*" followed by the beginning of a name, or a lone "*" for
  // the whole rest of the block; leftOut reads them.
  std::set<std::string> notOurs;  // SVD registers of the block we leave out, with the reason in a comment
};

// Takes the name and the offset from the same token, so the two cannot drift apart. Array elements
// such as AFR[1] are written out by hand with their byte offset, 4 for each 32-bit element.
#define REG(type, member) \
  { #member, offsetof(type, member) }

// Builds the table for RegisterOffsetsMatchAndNoSvdRegisterIsMissing. A register added to one of
// our structs is checked only once it is listed here, while one the SVD has and this table lacks
// makes the test fail.
std::vector<BlockCase> blockCases() {
  // Both timers use TIM_TypeDef, so the struct has members that not every timer has. The lists say
  // which registers are expected for which timer; these are the ones the two share.
  const std::vector<RegisterCase> timCommon = {
      REG(TIM_TypeDef, CR1),  REG(TIM_TypeDef, CR2),  REG(TIM_TypeDef, SMCR),  REG(TIM_TypeDef, DIER),
      REG(TIM_TypeDef, SR),   REG(TIM_TypeDef, EGR),  REG(TIM_TypeDef, CCMR1), REG(TIM_TypeDef, CCMR2),
      REG(TIM_TypeDef, CCER), REG(TIM_TypeDef, CNT),  REG(TIM_TypeDef, PSC),   REG(TIM_TypeDef, ARR),
      REG(TIM_TypeDef, CCR1), REG(TIM_TypeDef, CCR2), REG(TIM_TypeDef, CCR3),  REG(TIM_TypeDef, CCR4),
      REG(TIM_TypeDef, DCR),  REG(TIM_TypeDef, DMAR),
  };
  std::vector<RegisterCase> tim1 = timCommon;
  // The further registers expected of TIM1 alone, except OR1, which TIM2 gets as well.
  tim1.insert(tim1.end(),
              {REG(TIM_TypeDef, RCR), REG(TIM_TypeDef, BDTR), REG(TIM_TypeDef, OR1), REG(TIM_TypeDef, CCMR3),
               REG(TIM_TypeDef, CCR5), REG(TIM_TypeDef, CCR6), REG(TIM_TypeDef, OR2), REG(TIM_TypeDef, OR3)});
  std::vector<RegisterCase> tim2 = timCommon;
  tim2.push_back(REG(TIM_TypeDef, OR1));

  // Each entry gives the SVD's block, our registers and the registers left out. An empty last set
  // demands that the whole block is covered, so prefer naming an exception to using a wildcard.
  return {
      {"RCC",
       {REG(RCC_TypeDef, CR),         REG(RCC_TypeDef, ICSCR),       REG(RCC_TypeDef, CFGR),
        REG(RCC_TypeDef, PLLCFGR),    REG(RCC_TypeDef, PLLSAI1CFGR), REG(RCC_TypeDef, CIER),
        REG(RCC_TypeDef, CIFR),       REG(RCC_TypeDef, CICR),        REG(RCC_TypeDef, AHB1RSTR),
        REG(RCC_TypeDef, AHB2RSTR),   REG(RCC_TypeDef, AHB3RSTR),    REG(RCC_TypeDef, APB1RSTR1),
        REG(RCC_TypeDef, APB1RSTR2),  REG(RCC_TypeDef, APB2RSTR),    REG(RCC_TypeDef, AHB1ENR),
        REG(RCC_TypeDef, AHB2ENR),    REG(RCC_TypeDef, AHB3ENR),     REG(RCC_TypeDef, APB1ENR1),
        REG(RCC_TypeDef, APB1ENR2),   REG(RCC_TypeDef, APB2ENR),     REG(RCC_TypeDef, AHB1SMENR),
        REG(RCC_TypeDef, AHB2SMENR),  REG(RCC_TypeDef, AHB3SMENR),   REG(RCC_TypeDef, APB1SMENR1),
        REG(RCC_TypeDef, APB1SMENR2), REG(RCC_TypeDef, APB2SMENR),   REG(RCC_TypeDef, CCIPR),
        REG(RCC_TypeDef, BDCR),       REG(RCC_TypeDef, CSR),         REG(RCC_TypeDef, CRRCR)},
       {}},
      {"FLASH",
       {REG(FLASH_TypeDef, ACR), REG(FLASH_TypeDef, PDKEYR), REG(FLASH_TypeDef, KEYR), REG(FLASH_TypeDef, OPTKEYR),
        REG(FLASH_TypeDef, SR), REG(FLASH_TypeDef, CR), REG(FLASH_TypeDef, ECCR), REG(FLASH_TypeDef, OPTR),
        REG(FLASH_TypeDef, PCROP1SR), REG(FLASH_TypeDef, PCROP1ER), REG(FLASH_TypeDef, WRP1AR),
        REG(FLASH_TypeDef, WRP1BR)},
       {}},
      {"PWR",
       {REG(PWR_TypeDef, CR1), REG(PWR_TypeDef, CR2), REG(PWR_TypeDef, CR3), REG(PWR_TypeDef, CR4),
        REG(PWR_TypeDef, SR1), REG(PWR_TypeDef, SR2), REG(PWR_TypeDef, SCR), REG(PWR_TypeDef, PUCRA),
        REG(PWR_TypeDef, PDCRA), REG(PWR_TypeDef, PUCRB), REG(PWR_TypeDef, PDCRB), REG(PWR_TypeDef, PUCRC),
        REG(PWR_TypeDef, PDCRC), REG(PWR_TypeDef, PUCRD), REG(PWR_TypeDef, PDCRD), REG(PWR_TypeDef, PUCRE),
        REG(PWR_TypeDef, PDCRE), REG(PWR_TypeDef, PUCRH), REG(PWR_TypeDef, PDCRH)},
       {}},
      {"GPIOA",
       {REG(GPIO_TypeDef, MODER),
        REG(GPIO_TypeDef, OTYPER),
        REG(GPIO_TypeDef, OSPEEDR),
        REG(GPIO_TypeDef, PUPDR),
        REG(GPIO_TypeDef, IDR),
        REG(GPIO_TypeDef, ODR),
        REG(GPIO_TypeDef, BSRR),
        REG(GPIO_TypeDef, LCKR),
        {"AFR[0]", offsetof(GPIO_TypeDef, AFR)},
        {"AFR[1]", offsetof(GPIO_TypeDef, AFR) + 4},
        REG(GPIO_TypeDef, BRR)},
       {}},
      // GPIOC describes C, D, E and H (derived); its reset values differ from A and B only.
      {"GPIOC",
       {REG(GPIO_TypeDef, MODER),
        REG(GPIO_TypeDef, OTYPER),
        REG(GPIO_TypeDef, OSPEEDR),
        REG(GPIO_TypeDef, PUPDR),
        REG(GPIO_TypeDef, IDR),
        REG(GPIO_TypeDef, ODR),
        REG(GPIO_TypeDef, BSRR),
        REG(GPIO_TypeDef, LCKR),
        {"AFR[0]", offsetof(GPIO_TypeDef, AFR)},
        {"AFR[1]", offsetof(GPIO_TypeDef, AFR) + 4}},
       {}},
      {"SYSCFG",
       {REG(SYSCFG_TypeDef, MEMRMP),
        REG(SYSCFG_TypeDef, CFGR1),
        // EXTICR[0] to EXTICR[3] of the struct
        {"EXTICR1", offsetof(SYSCFG_TypeDef, EXTICR) + 0},
        {"EXTICR2", offsetof(SYSCFG_TypeDef, EXTICR) + 4},
        {"EXTICR3", offsetof(SYSCFG_TypeDef, EXTICR) + 8},
        {"EXTICR4", offsetof(SYSCFG_TypeDef, EXTICR) + 12},
        REG(SYSCFG_TypeDef, SCSR),
        REG(SYSCFG_TypeDef, CFGR2),
        REG(SYSCFG_TypeDef, SWPR),
        REG(SYSCFG_TypeDef, SKR)},
       {}},
      {"DBGMCU",
       {REG(DBGMCU_TypeDef, IDCODE), REG(DBGMCU_TypeDef, CR), REG(DBGMCU_TypeDef, APB1FZR1),
        REG(DBGMCU_TypeDef, APB1FZR2), REG(DBGMCU_TypeDef, APB2FZ)},
       {}},
      {"IWDG",
       {REG(IWDG_TypeDef, KR), REG(IWDG_TypeDef, PR), REG(IWDG_TypeDef, RLR), REG(IWDG_TypeDef, SR),
        REG(IWDG_TypeDef, WINR)},
       {}},
      {"TIM1", tim1, {}},
      {"TIM2", tim2, {}},
      {"SPI1",
       {REG(SPI_TypeDef, CR1), REG(SPI_TypeDef, CR2), REG(SPI_TypeDef, SR), REG(SPI_TypeDef, DR),
        REG(SPI_TypeDef, CRCPR), REG(SPI_TypeDef, RXCRCR), REG(SPI_TypeDef, TXCRCR)},
       {}},
      {"USART1",
       {REG(USART_TypeDef, CR1), REG(USART_TypeDef, CR2), REG(USART_TypeDef, CR3), REG(USART_TypeDef, BRR),
        REG(USART_TypeDef, GTPR), REG(USART_TypeDef, RTOR), REG(USART_TypeDef, RQR), REG(USART_TypeDef, ISR),
        REG(USART_TypeDef, ICR), REG(USART_TypeDef, RDR), REG(USART_TypeDef, TDR)},
       {}},
      // USART2 is derived from USART1 in the SVD: same layout, its own base.
      {"USART2", {REG(USART_TypeDef, CR1), REG(USART_TypeDef, ISR), REG(USART_TypeDef, RDR)}, {"*"}},
      {"DMA1",
       {REG(DMA_TypeDef, ISR), REG(DMA_TypeDef, IFCR)},
       // The channel registers and CSELR are our DMA_Channel_TypeDef and
       // DMA_Request_TypeDef blocks, held in DmaChannelAndRequestBlocksMatch.
       {"*CCR", "*CNDTR", "*CPAR", "*CMAR", "CSELR"}},
  };
}

// Decides whether an SVD register that matched nothing of ours was left out on purpose. With an
// empty set the answer is false for any name.
bool leftOut(const BlockCase& b, const std::string& svdReg) {
  for (const std::string& n : b.notOurs) {
    if (n == "*") return true;
    // Compares the start of the register's name with the pattern after its star: "*CCR" compares
    // three characters, so it accepts "CCR1" and "CCR7" but not "CNDTR1".
    if (n[0] == '*' && svdReg.compare(0, n.size() - 1, n, 1, std::string::npos) == 0) return true;
    if (n == svdReg) return true;
  }
  return false;
}

// Checks both ways. The first pass looks up each of our registers in the SVD and compares offsets;
// the second goes through the SVD's registers and reports those the first pass did not cover and
// no exception explains.
TEST_F(DeviceSvd, RegisterOffsetsMatchAndNoSvdRegisterIsMissing) {
  for (const BlockCase& b : blockCases()) {
    const svd::Peripheral* p = svd().peripheral(b.svdPeripheral);
    ASSERT_NE(p, nullptr) << b.svdPeripheral;
    // Holds SVD names, whereas the map below is keyed by our names. The two spellings can differ,
    // so they must not be mixed up in the lookups.
    std::set<std::string> covered;
    std::map<std::string, size_t> ours;  // our register name -> offset
    for (const RegisterCase& r : b.registers) {
      // Recorded before the SVD lookup, so a register that the SVD lacks under our name can still
      // be the target of a RegisterView entry in the second pass.
      ours[r.name] = r.offset;
      // Translated first, because the lookup in the peripheral goes by the SVD's spelling.
      const std::string svdName = svd::svdRegisterName(b.svdPeripheral, r.name);
      const svd::Register* s = p->reg(svdName);
      if (!s) {
        // A register absent from the SVD is accepted only if the list of faults names it;
        // otherwise a misspelt name in the table would go unchecked.
        EXPECT_NE(svd::knownFault(svd::Fault::RegisterMissing, b.svdPeripheral, r.name), nullptr)
            << b.svdPeripheral << " " << svdName << " not in the SVD";
        continue;
      }
      EXPECT_EQ(s->offset, r.offset) << b.svdPeripheral << " " << svdName;
      covered.insert(svdName);
    }
    for (const svd::Register& s : p->registers) {
      // Some SVD registers are another view of a register we define once. Such a view must sit at
      // the offset of ours. The count test keeps at() from throwing when this block's table does
      // not list that register; the ordinary checks below then apply.
      if (const svd::KnownFault* view = svd::knownFault(svd::Fault::RegisterView, b.svdPeripheral, s.name);
          view && ours.count(view->ours)) {
        EXPECT_EQ(s.offset, ours.at(view->ours)) << b.svdPeripheral << " " << s.name << ": " << view->why;
        continue;
      }
      // Covered by the first pass, or left out on purpose. USART2 lists three registers as a
      // sample and leaves the rest to its "*".
      if (covered.count(s.name) || leftOut(b, s.name)) continue;
      // Not fatal, so one run lists all the registers that are missing.
      ADD_FAILURE() << b.svdPeripheral << " " << s.name << " (offset 0x" << std::hex << s.offset
                    << ") is in the SVD but not in our struct";
    }
  }
}

// The register blocks are laid out with their reserved gaps exactly where
// the hardware has holes: a missing RESERVED word shifts everything after it.
TEST(DeviceLayout, BlocksEndWhereTheHardwareBlocksEnd) {
  struct Case {
    const char* block;
    size_t size;
    // The offset of the last register plus its 4 bytes. NVIC's STIR is at 0xE000EF00 and its ISER
    // at 0xE000E100, so STIR starts 0xE00 into the block and the block ends at 0xE04.
    size_t lastRegisterEnd;
  };
  const Case cases[] = {
      {"RCC_TypeDef", sizeof(RCC_TypeDef), 0x9C},
      {"FLASH_TypeDef", sizeof(FLASH_TypeDef), 0x34},
      {"PWR_TypeDef", sizeof(PWR_TypeDef), 0x60},
      {"GPIO_TypeDef", sizeof(GPIO_TypeDef), 0x2C},
      {"SYSCFG_TypeDef", sizeof(SYSCFG_TypeDef), 0x28},
      {"DBGMCU_TypeDef", sizeof(DBGMCU_TypeDef), 0x14},
      {"IWDG_TypeDef", sizeof(IWDG_TypeDef), 0x14},
      {"TIM_TypeDef", sizeof(TIM_TypeDef), 0x68},
      {"SPI_TypeDef", sizeof(SPI_TypeDef), 0x1C},
      {"DMA_TypeDef", sizeof(DMA_TypeDef), 0x08},
      {"DMA_Channel_TypeDef", sizeof(DMA_Channel_TypeDef), 0x10},
      {"USART_TypeDef", sizeof(USART_TypeDef), 0x2C},
      {"NVIC_Type", sizeof(NVIC_Type), 0xE04},
      {"SCB_Type", sizeof(SCB_Type), 0x8C},
      {"SysTick_Type", sizeof(SysTick_Type), 0x10},
  };
  // Needs no SVD, so it still guards the structs when the fixture's tests are skipped. It sees the
  // total size; the order of the members is held by the offset tests.
  for (const Case& c : cases) EXPECT_EQ(c.size, c.lastRegisterEnd) << c.block;
}

// ---------------------------------------------------------------------------
// Bit fields
// ---------------------------------------------------------------------------

// Our _Pos/_Msk definitions as the header spells them, for the sweep below.
struct OurField {
  // The number of the field's lowest bit.
  uint32_t pos = 0;
  // Kept unshifted, as the header writes it: 0x3U shifted by 5 is stored as 3, not 0x60.
  uint32_t mask = 0;  // _Msk >> _Pos
  // Tells a field whose _Msk line was never recognised from one whose mask was read.
  bool hasMask = false;
};

// Splits on any run of white space, so the column alignment in the header does not matter. A blank
// line gives an empty vector, so callers must check the size before they index.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// The length test must come first: for a shorter s the subtraction would wrap around and compare
// would throw.
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Reads "#define X_Pos 5U" and "#define X_Msk (0x3U << X_Pos)" lines.
std::map<std::string, OurField> headerFields(const std::string& text) {
  // Keyed by the name without _Pos or _Msk. Both kinds of line go through operator[], so they meet
  // in one entry whichever comes first.
  std::map<std::string, OurField> fields;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> w = words(line);
    // A definition needs the directive, a name and a value; include guards and other short lines
    // fall out here before w[2] is read.
    if (w.size() < 3 || w[0] != "#define") continue;
    if (endsWith(w[1], "_Pos") && endsWith(w[2], "U")) {
      // Cuts the four characters of "_Pos" from the name and the U from the value: "X_Pos" with
      // "5U" stores 5 under "X".
      fields[w[1].substr(0, w[1].size() - 4)].pos = number(w[2].substr(0, w[2].size() - 1));
    } else if (endsWith(w[1], "_Msk") && w.size() >= 5 && w[2].compare(0, 3, "(0x") == 0 && w[3] == "<<") {
      std::string base = w[1].substr(0, w[1].size() - 4);
      // The mask has to be shifted by the position of the same field. One that borrows another
      // field's _Pos is not recorded, so hasMask stays false and the sweep reports it instead of
      // accepting the right bits in the wrong place.
      if (w[4] != base + "_Pos)") continue;
      OurField& f = fields[base];
      // The + 1 steps over the opening bracket. From "0x3U" strtoul in base 16 accepts the 0x and
      // stops at the U, giving 3.
      f.mask = static_cast<uint32_t>(std::strtoul(w[2].c_str() + 1, nullptr, 16));
      f.hasMask = true;
    }
  }
  return fields;
}

// Ties one register of the SVD to the prefix of our macros for it. The relation is many to one:
// TIM1 and TIM2 share the TIM_ macros, and the Output and Input forms of CCMR1 both lead to
// TIM_CCMR1.
struct SweepCase {
  const char* svdPeripheral;
  // In the SVD's spelling, which can differ from ours: APB2FZR goes with the prefix DBGMCU_APB2FZ.
  const char* svdRegister;
  const char* ourPrefix;  // e.g. "TIM_CCMR1"
};

// Every field of these registers must be defined by us, at the SVD's place.
const SweepCase kSweep[] = {
    {"RCC", "CR", "RCC_CR"},
    {"RCC", "ICSCR", "RCC_ICSCR"},
    {"RCC", "CFGR", "RCC_CFGR"},
    {"RCC", "PLLCFGR", "RCC_PLLCFGR"},
    {"RCC", "PLLSAI1CFGR", "RCC_PLLSAI1CFGR"},
    {"RCC", "CIER", "RCC_CIER"},
    {"RCC", "CIFR", "RCC_CIFR"},
    {"RCC", "CICR", "RCC_CICR"},
    {"RCC", "AHB1RSTR", "RCC_AHB1RSTR"},
    {"RCC", "AHB2RSTR", "RCC_AHB2RSTR"},
    {"RCC", "AHB3RSTR", "RCC_AHB3RSTR"},
    {"RCC", "APB1RSTR1", "RCC_APB1RSTR1"},
    {"RCC", "APB1RSTR2", "RCC_APB1RSTR2"},
    {"RCC", "APB2RSTR", "RCC_APB2RSTR"},
    {"RCC", "AHB1ENR", "RCC_AHB1ENR"},
    {"RCC", "AHB2ENR", "RCC_AHB2ENR"},
    {"RCC", "AHB3ENR", "RCC_AHB3ENR"},
    {"RCC", "APB1ENR1", "RCC_APB1ENR1"},
    {"RCC", "APB1ENR2", "RCC_APB1ENR2"},
    {"RCC", "APB2ENR", "RCC_APB2ENR"},
    {"RCC", "CCIPR", "RCC_CCIPR"},
    {"RCC", "BDCR", "RCC_BDCR"},
    {"RCC", "CSR", "RCC_CSR"},
    {"RCC", "CRRCR", "RCC_CRRCR"},
    {"FLASH", "ACR", "FLASH_ACR"},
    {"FLASH", "SR", "FLASH_SR"},
    {"FLASH", "CR", "FLASH_CR"},
    {"PWR", "CR1", "PWR_CR1"},
    {"PWR", "CR2", "PWR_CR2"},
    {"PWR", "CR3", "PWR_CR3"},
    {"PWR", "CR4", "PWR_CR4"},
    {"PWR", "SR1", "PWR_SR1"},
    {"PWR", "SR2", "PWR_SR2"},
    {"PWR", "SCR", "PWR_SCR"},
    {"GPIOA", "MODER", "GPIO_MODER"},
    {"GPIOA", "OTYPER", "GPIO_OTYPER"},
    {"GPIOA", "OSPEEDR", "GPIO_OSPEEDR"},
    {"GPIOA", "PUPDR", "GPIO_PUPDR"},
    {"GPIOA", "IDR", "GPIO_IDR"},
    {"GPIOA", "ODR", "GPIO_ODR"},
    {"GPIOA", "BSRR", "GPIO_BSRR"},
    {"GPIOA", "LCKR", "GPIO_LCKR"},
    {"GPIOA", "AFRL", "GPIO_AFRL"},
    {"GPIOA", "AFRH", "GPIO_AFRH"},
    {"SYSCFG", "MEMRMP", "SYSCFG_MEMRMP"},
    {"SYSCFG", "CFGR1", "SYSCFG_CFGR1"},
    {"SYSCFG", "SCSR", "SYSCFG_SCSR"},
    {"SYSCFG", "CFGR2", "SYSCFG_CFGR2"},
    {"DBGMCU", "IDCODE", "DBGMCU_IDCODE"},
    {"DBGMCU", "CR", "DBGMCU_CR"},
    {"DBGMCU", "APB1FZR1", "DBGMCU_APB1FZR1"},
    {"DBGMCU", "APB1FZR2", "DBGMCU_APB1FZR2"},
    {"DBGMCU", "APB2FZR", "DBGMCU_APB2FZ"},
    {"IWDG", "KR", "IWDG_KR"},
    {"IWDG", "PR", "IWDG_PR"},
    {"IWDG", "RLR", "IWDG_RLR"},
    {"IWDG", "SR", "IWDG_SR"},
    {"IWDG", "WINR", "IWDG_WINR"},
    {"TIM1", "CR1", "TIM_CR1"},
    {"TIM1", "CR2", "TIM_CR2"},
    {"TIM1", "SMCR", "TIM_SMCR"},
    {"TIM1", "DIER", "TIM_DIER"},
    {"TIM1", "SR", "TIM_SR"},
    {"TIM1", "EGR", "TIM_EGR"},
    {"TIM1", "CCMR1_Output", "TIM_CCMR1"},
    {"TIM1", "CCMR1_Input", "TIM_CCMR1"},
    {"TIM1", "CCMR2_Output", "TIM_CCMR2"},
    {"TIM1", "CCMR2_Input", "TIM_CCMR2"},
    {"TIM1", "CCER", "TIM_CCER"},
    {"TIM1", "BDTR", "TIM_BDTR"},
    {"TIM1", "DCR", "TIM_DCR"},
    {"TIM1", "CCMR3_Output", "TIM_CCMR3"},
    {"TIM2", "CR1", "TIM_CR1"},
    {"TIM2", "CR2", "TIM_CR2"},
    {"TIM2", "SMCR", "TIM_SMCR"},
    {"TIM2", "DIER", "TIM_DIER"},
    {"TIM2", "SR", "TIM_SR"},
    {"TIM2", "EGR", "TIM_EGR"},
    {"TIM2", "CCMR1_Output", "TIM_CCMR1"},
    {"TIM2", "CCMR1_Input", "TIM_CCMR1"},
    {"TIM2", "CCMR2_Output", "TIM_CCMR2"},
    {"TIM2", "CCMR2_Input", "TIM_CCMR2"},
    {"TIM2", "CCER", "TIM_CCER"},
    {"SPI1", "CR1", "SPI_CR1"},
    {"SPI1", "CR2", "SPI_CR2"},
    {"SPI1", "SR", "SPI_SR"},
    {"DMA1", "ISR", "DMA_ISR"},
    {"DMA1", "IFCR", "DMA_IFCR"},
    {"DMA1", "CCR1", "DMA_CCR"},
    {"DMA1", "CCR3", "DMA_CCR"},
    {"DMA1", "CSELR", "DMA_CSELR"},
    {"USART1", "CR1", "USART_CR1"},
    {"USART1", "CR2", "USART_CR2"},
    {"USART1", "CR3", "USART_CR3"},
    {"USART1", "RQR", "USART_RQR"},
    {"USART1", "ISR", "USART_ISR"},
    {"USART1", "ICR", "USART_ICR"},
};

// Goes from the SVD to the header: for each field in the SVD it forms the macro name we should
// have and looks it up in the parsed text. Macros of ours that the SVD does not know are not
// looked at here.
TEST_F(DeviceSvd, EveryFieldOfTheDefinedRegistersIsAtTheSvdsPlace) {
  std::string header = readFile(kHeaderPath);
  // Without this stop, an unreadable header would show up as hundreds of fields that are not
  // defined.
  ASSERT_FALSE(header.empty()) << kHeaderPath;
  const std::map<std::string, OurField> ours = headerFields(header);
  // Counts the fields compared, not those skipped or missing, and a field shared by two sweep
  // entries counts for both.
  size_t checked = 0;
  for (const SweepCase& c : kSweep) {
    const svd::Register* r = svd().reg(c.svdPeripheral, c.svdRegister);
    ASSERT_NE(r, nullptr) << c.svdPeripheral << " " << c.svdRegister;
    for (const svd::Field& f : r->fields) {
      // Entries the list says are not real fields are passed over before a macro name is formed
      // for them.
      if (svd::knownFault(svd::Fault::NotAField, c.svdPeripheral, c.svdRegister, f.name)) continue;
      // For instance, prefix RCC_CR and field PLLON give RCC_CR_PLLON, the key headerFields would
      // have made from RCC_CR_PLLON_Pos.
      const std::string name =
          std::string(c.ourPrefix) + "_" + svd::ourFieldName(c.svdPeripheral, c.svdRegister, f.name);
      // Right-aligned like the header's masks: a width of 3 gives 7. The full-width case is
      // separate because shifting a 32-bit value by 32 is undefined.
      uint32_t mask = f.width >= 32 ? 0xFFFFFFFFu : ((1u << f.width) - 1u);
      // Where the list corrects the field's extent, its value replaces the mask worked out from
      // the width; it must be unshifted too, as it is compared with the same member.
      if (const svd::KnownFault* bits = svd::knownFault(svd::Fault::FieldBits, c.svdPeripheral, c.svdRegister, f.name))
        mask = bits->bits;
      auto it = ours.find(name);
      if (it == ours.end()) {
        ADD_FAILURE() << name << " (" << c.svdPeripheral << " " << c.svdRegister << "." << f.name << ") is not defined";
        // There is no entry to compare, so go on to the next field; the failure is already
        // recorded.
        continue;
      }
      // For this kind of fault, bits holds a position rather than a mask.
      const svd::KnownFault* moved = svd::knownFault(svd::Fault::FieldPosition, c.svdPeripheral, c.svdRegister, f.name);
      EXPECT_EQ(it->second.pos, moved ? moved->bits : f.lsb) << name;
      // Checked apart from the value, so that a mask that was not recognised is told from one with
      // the wrong bits.
      EXPECT_TRUE(it->second.hasMask) << name << "_Msk";
      EXPECT_EQ(it->second.mask, mask) << name << "_Msk";
      ++checked;
    }
  }
  // Guards against passing on nothing: if the SVD's registers came back with few or no fields, the
  // loops would find no mismatch and the test would look green.
  EXPECT_GT(checked, 700u);  // the sweep really walked the registers
}

// The SVD's names for bits 14 and 18 of APB1ENR1 are those of other parts of
// the family; defining them would send the firmware's clock enable to the
// wrong peripheral.
TEST(DeviceKnownFaults, WrongApb1EnableNamesAreNotDefined) {
#ifdef RCC_APB1ENR1_USART1EN
  // A macro's absence can be seen only by the preprocessor, so the failure is compiled in when the
  // name exists. Being a plain TEST, this works without the SVD.
  ADD_FAILURE() << "RCC_APB1ENR1_USART1EN defined: USART1's clock is RCC_APB2ENR_USART1EN";
#endif
#ifdef RCC_APB1ENR1_SPI1EN
  ADD_FAILURE() << "RCC_APB1ENR1_SPI1EN defined: SPI1's clock is RCC_APB2ENR_SPI1EN";
#endif
  // The right definitions, pinned to literal bits so they do not depend on the SVD. The two that
  // follow belong to APB2ENR, so bit 14 there is a different clock enable from bit 14 of APB1ENR1.
  EXPECT_EQ(RCC_APB1ENR1_USART2EN, 1u << 17);
  EXPECT_EQ(RCC_APB2ENR_USART1EN, 1u << 14);
  EXPECT_EQ(RCC_APB2ENR_SPI1EN, 1u << 12);
}

// The definitions the firmware and the platform layer use, compiled: the
// macros evaluate to the SVD's field (the sweep reads the header's text).
TEST_F(DeviceSvd, FirmwareBitDefinitionsEvaluateToTheSvdFields) {
  // Names follow the SVD and are looked up as they stand, without the translation the sweep uses.
  // That is why SPI1's "DFF" is paired with SPI_CR1_CRCL and "LDMA_TX" with SPI_CR2_LDMATX.
  struct Case {
    const char* periph;
    const char* reg;
    const char* field;
    // The macro's value as the firmware sees it, with the bits in place in the register:
    // RCC_APB1ENR1_USART2EN is 1 << 17, not the unshifted 1 that the sweep compares.
    uint32_t ours;
  };
  const Case cases[] = {
      {"RCC", "CR", "MSION", RCC_CR_MSION},
      {"RCC", "CR", "MSIRANGE", RCC_CR_MSIRANGE},
      {"RCC", "CR", "MSIRGSEL", RCC_CR_MSIRGSEL},
      {"RCC", "CR", "PLLON", RCC_CR_PLLON},
      {"RCC", "CR", "PLLRDY", RCC_CR_PLLRDY},
      {"RCC", "CFGR", "SW", RCC_CFGR_SW},
      {"RCC", "CFGR", "SWS", RCC_CFGR_SWS},
      {"RCC", "CFGR", "HPRE", RCC_CFGR_HPRE},
      {"RCC", "CFGR", "PPRE1", RCC_CFGR_PPRE1},
      {"RCC", "CFGR", "PPRE2", RCC_CFGR_PPRE2},
      {"RCC", "PLLCFGR", "PLLSRC", RCC_PLLCFGR_PLLSRC},
      {"RCC", "PLLCFGR", "PLLM", RCC_PLLCFGR_PLLM},
      {"RCC", "PLLCFGR", "PLLN", RCC_PLLCFGR_PLLN},
      {"RCC", "PLLCFGR", "PLLP", RCC_PLLCFGR_PLLP},
      {"RCC", "PLLCFGR", "PLLQ", RCC_PLLCFGR_PLLQ},
      {"RCC", "PLLCFGR", "PLLR", RCC_PLLCFGR_PLLR},
      {"RCC", "PLLCFGR", "PLLREN", RCC_PLLCFGR_PLLREN},
      {"RCC", "AHB1ENR", "DMA1EN", RCC_AHB1ENR_DMA1EN},
      {"RCC", "AHB2ENR", "GPIOAEN", RCC_AHB2ENR_GPIOAEN},
      {"RCC", "AHB2ENR", "GPIOHEN", RCC_AHB2ENR_GPIOHEN},
      {"RCC", "APB1ENR1", "TIM2EN", RCC_APB1ENR1_TIM2EN},
      {"RCC", "APB1ENR1", "USART2EN", RCC_APB1ENR1_USART2EN},
      {"RCC", "APB1ENR1", "PWREN", RCC_APB1ENR1_PWREN},
      {"RCC", "APB2ENR", "SYSCFGEN", RCC_APB2ENR_SYSCFGEN},
      {"RCC", "APB2ENR", "TIM1EN", RCC_APB2ENR_TIM1EN},
      {"RCC", "APB2ENR", "SPI1EN", RCC_APB2ENR_SPI1EN},
      {"RCC", "APB2ENR", "USART1EN", RCC_APB2ENR_USART1EN},
      {"RCC", "CCIPR", "USART1SEL", RCC_CCIPR_USART1SEL},
      {"RCC", "CCIPR", "USART2SEL", RCC_CCIPR_USART2SEL},
      {"FLASH", "ACR", "LATENCY", FLASH_ACR_LATENCY},
      {"FLASH", "ACR", "PRFTEN", FLASH_ACR_PRFTEN},
      {"FLASH", "ACR", "ICEN", FLASH_ACR_ICEN},
      {"FLASH", "ACR", "DCEN", FLASH_ACR_DCEN},
      {"PWR", "CR1", "VOS", PWR_CR1_VOS},
      {"PWR", "CR1", "LPR", PWR_CR1_LPR},
      {"PWR", "SR2", "VOSF", PWR_SR2_VOSF},
      {"PWR", "SR2", "REGLPF", PWR_SR2_REGLPF},
      {"DBGMCU", "APB1FZR1", "DBG_TIM2_STOP", DBGMCU_APB1FZR1_DBG_TIM2_STOP},
      {"DBGMCU", "APB2FZR", "DBG_TIM1_STOP", DBGMCU_APB2FZ_DBG_TIM1_STOP},
      {"TIM1", "CR1", "CEN", TIM_CR1_CEN},
      {"TIM1", "CR1", "ARPE", TIM_CR1_ARPE},
      {"TIM1", "CR1", "CMS", TIM_CR1_CMS},
      {"TIM1", "CR1", "CKD", TIM_CR1_CKD},
      {"TIM1", "CR2", "MMS", TIM_CR2_MMS},
      {"TIM1", "SMCR", "TS", TIM_SMCR_TS},
      {"TIM1", "SMCR", "ECE", TIM_SMCR_ECE},
      {"TIM1", "DIER", "CC2IE", TIM_DIER_CC2IE},
      {"TIM1", "DIER", "UIE", TIM_DIER_UIE},
      {"TIM1", "DIER", "TIE", TIM_DIER_TIE},
      {"TIM1", "SR", "CC2IF", TIM_SR_CC2IF},
      {"TIM1", "SR", "UIF", TIM_SR_UIF},
      {"TIM1", "SR", "TIF", TIM_SR_TIF},
      {"TIM1", "EGR", "UG", TIM_EGR_UG},
      {"TIM1", "CCMR1_Output", "OC1PE", TIM_CCMR1_OC1PE},
      {"TIM1", "CCMR1_Output", "CC2S", TIM_CCMR1_CC2S},
      {"TIM1", "CCER", "CC1E", TIM_CCER_CC1E},
      {"TIM1", "CCER", "CC1P", TIM_CCER_CC1P},
      {"TIM1", "CCER", "CC1NE", TIM_CCER_CC1NE},
      {"TIM1", "BDTR", "MOE", TIM_BDTR_MOE},
      {"TIM1", "BDTR", "OSSR", TIM_BDTR_OSSR},
      {"TIM1", "BDTR", "LOCK", TIM_BDTR_LOCK},
      {"TIM1", "BDTR", "DTG", TIM_BDTR_DTG},
      {"SPI1", "CR1", "SPE", SPI_CR1_SPE},
      {"SPI1", "CR1", "MSTR", SPI_CR1_MSTR},
      {"SPI1", "CR1", "BR", SPI_CR1_BR},
      {"SPI1", "CR1", "BIDIOE", SPI_CR1_BIDIOE},
      {"SPI1", "CR1", "SSM", SPI_CR1_SSM},
      {"SPI1", "CR1", "SSI", SPI_CR1_SSI},
      {"SPI1", "CR1", "DFF", SPI_CR1_CRCL},
      {"SPI1", "CR2", "TXDMAEN", SPI_CR2_TXDMAEN},
      {"SPI1", "CR2", "ERRIE", SPI_CR2_ERRIE},
      {"SPI1", "CR2", "DS", SPI_CR2_DS},
      {"SPI1", "CR2", "FRXTH", SPI_CR2_FRXTH},
      {"SPI1", "CR2", "LDMA_TX", SPI_CR2_LDMATX},
      {"SPI1", "SR", "TXE", SPI_SR_TXE},
      {"SPI1", "SR", "BSY", SPI_SR_BSY},
      {"SPI1", "SR", "FTLVL", SPI_SR_FTLVL},
      {"DMA1", "ISR", "GIF1", DMA_ISR_GIF1},
      {"DMA1", "ISR", "TCIF1", DMA_ISR_TCIF1},
      {"DMA1", "ISR", "TCIF3", DMA_ISR_TCIF3},
      {"DMA1", "ISR", "TEIF6", DMA_ISR_TEIF6},
      {"DMA1", "IFCR", "CGIF3", DMA_IFCR_CGIF3},
      {"DMA1", "IFCR", "CTCIF3", DMA_IFCR_CTCIF3},
      {"DMA1", "IFCR", "CGIF5", DMA_IFCR_CGIF5},
      {"DMA1", "IFCR", "CGIF6", DMA_IFCR_CGIF6},
      {"DMA1", "CCR3", "EN", DMA_CCR_EN},
      {"DMA1", "CCR3", "TCIE", DMA_CCR_TCIE},
      {"DMA1", "CCR3", "HTIE", DMA_CCR_HTIE},
      {"DMA1", "CCR3", "TEIE", DMA_CCR_TEIE},
      {"DMA1", "CCR3", "DIR", DMA_CCR_DIR},
      {"DMA1", "CCR3", "CIRC", DMA_CCR_CIRC},
      {"DMA1", "CCR3", "MINC", DMA_CCR_MINC},
      {"DMA1", "CCR3", "PSIZE", DMA_CCR_PSIZE},
      {"DMA1", "CCR3", "MSIZE", DMA_CCR_MSIZE},
      {"DMA1", "CCR3", "PL", DMA_CCR_PL},
      {"DMA1", "CSELR", "C3S", DMA_CSELR_C3S},
      {"DMA1", "CSELR", "C5S", DMA_CSELR_C5S},
      {"DMA1", "CSELR", "C6S", DMA_CSELR_C6S},
      {"USART1", "CR1", "UE", USART_CR1_UE},
      {"USART1", "CR1", "RE", USART_CR1_RE},
      {"USART1", "CR1", "TE", USART_CR1_TE},
      {"USART1", "CR1", "PEIE", USART_CR1_PEIE},
      {"USART1", "CR1", "M0", USART_CR1_M0},
      {"USART1", "CR1", "M1", USART_CR1_M1},
      {"USART1", "CR1", "OVER8", USART_CR1_OVER8},
      {"USART1", "CR2", "STOP", USART_CR2_STOP},
      {"USART1", "CR3", "EIE", USART_CR3_EIE},
      {"USART1", "CR3", "DMAR", USART_CR3_DMAR},
      {"USART1", "CR3", "ONEBIT", USART_CR3_ONEBIT},
      {"USART1", "CR3", "DDRE", USART_CR3_DDRE},
      {"USART1", "ISR", "RXNE", USART_ISR_RXNE},
      {"USART1", "ISR", "ORE", USART_ISR_ORE},
      {"USART1", "ISR", "TEACK", USART_ISR_TEACK},
      {"USART1", "ISR", "REACK", USART_ISR_REACK},
      {"USART1", "ICR", "ORECF", USART_ICR_ORECF},
  };
  // This loop does not ask the list of known faults, so a field whose bits the SVD has wrong
  // belongs in the sweep and not in this table.
  for (const Case& c : cases) {
    const svd::Register* r = svd().reg(c.periph, c.reg);
    // A register or field name the SVD does not have ends the test at once, since the pointer is
    // used next; a wrong value lets the remaining rows run.
    ASSERT_NE(r, nullptr) << c.periph << " " << c.reg;
    const svd::Field* f = r->field(c.field);
    ASSERT_NE(f, nullptr) << c.periph << " " << c.reg << "." << c.field;
    const uint32_t expected = f->mask();
    EXPECT_EQ(c.ours, expected) << c.periph << " " << c.reg << "." << c.field;
  }
}

// ---------------------------------------------------------------------------
// Interrupts and the vector list
// ---------------------------------------------------------------------------

struct Vector {
  // The index in the vector table, core exceptions included. Interrupt n of the device is at 16 +
  // n, so TIM2, interrupt 28, is at position 44.
  uint32_t position;
  // The handler's name as text, so the list can be compared without linking the handlers.
  const char* handler;
};

// The .def file holds a VGATERM_VECTOR line for each vector. Defined like this, the macro turns a
// line into a row of position and quoted name, and the rows keep the order of the file, which the
// order tests below depend on.
const Vector kVectors[] = {
#define VGATERM_VECTOR(position, name) {position, #name},
#include "stm32l432xx_vectors.def"
#undef VGATERM_VECTOR
};

// The SVD's interrupt names, turned into the names of our handlers.
std::string handlerForSvdInterrupt(const std::string& svdName) {
  // The suffix is added after the translation, so the list of naming differences deals in bare
  // names such as TIM2.
  return svd::ourInterruptName(svdName) + "_IRQHandler";
}

// First looks for the handler of each SVD interrupt, then goes the other way and asks of each
// device vector of ours whether the SVD or the list of known faults accounts for it.
TEST_F(DeviceSvd, VectorListHasEverySvdInterruptAtItsPosition) {
  std::map<std::string, uint32_t> ours;
  // If a handler stood in the list twice, the later position would win here;
  // PositionsAscendWithoutDuplicatesAndFitTheTable is the test that catches duplicates.
  for (const Vector& v : kVectors) ours[v.handler] = v.position;
  for (const auto& [svdName, irq] : svd().interrupts) {
    std::string handler = handlerForSvdInterrupt(svdName);
    auto it = ours.find(handler);
    if (it == ours.end()) {
      ADD_FAILURE() << "SVD interrupt " << svdName << " (" << irq << ") has no " << handler;
      continue;
    }
    // SVD numbers count from the first device interrupt, the list from the start of the table,
    // hence the 16.
    EXPECT_EQ(it->second, 16u + irq) << handler;
  }
  // Ours beyond the SVD's list are the lines the SVD leaves out.
  std::set<std::string> fromSvd;
  // Uses the same translation as the loop above, so a renamed interrupt is not reported a second
  // time as one of ours alone.
  for (const auto& entry : svd().interrupts) fromSvd.insert(handlerForSvdInterrupt(entry.first));
  for (const Vector& v : kVectors) {
    // Cuts the suffix off: "TIM2_IRQHandler" becomes "TIM2". A core name such as "SysTick_Handler"
    // does not contain it, so rfind gives npos and the whole name stays, which does no harm as
    // positions below 16 are passed over next.
    const std::string line = std::string(v.handler).substr(0, std::string(v.handler).rfind("_IRQHandler"));
    // Three things excuse a vector: it is a core exception, the SVD has it, or the list names it
    // as left out. The "*" stands where a peripheral would, since an interrupt is looked up by its
    // own name.
    if (v.position < 16 || fromSvd.count(v.handler) || svd::knownFault(svd::Fault::InterruptMissing, "*", line))
      continue;
    ADD_FAILURE() << v.handler << " at " << v.position << " is not an interrupt of the SVD";
  }
}

// The core's own exceptions, from the Armv7-M architecture; positions 7-10
// and 13 are reserved and left out.
TEST(DeviceVectors, CoreExceptionsSitAtTheirArchitecturalPositions) {
  // In ascending order, because the comparison below goes row by row.
  const Vector expected[] = {{1, "Reset_Handler"},     {2, "NMI_Handler"},       {3, "HardFault_Handler"},
                             {4, "MemManage_Handler"}, {5, "BusFault_Handler"},  {6, "UsageFault_Handler"},
                             {11, "SVC_Handler"},      {12, "DebugMon_Handler"}, {14, "PendSV_Handler"},
                             {15, "SysTick_Handler"}};
  std::vector<std::pair<uint32_t, std::string>> core;
  for (const Vector& v : kVectors)
    if (v.position < 16) core.emplace_back(v.position, v.handler);
  // Fatal, since a longer list would index past the end of expected. An added or missing core row
  // stops the test here.
  ASSERT_EQ(core.size(), std::size(expected));
  for (size_t i = 0; i < core.size(); ++i) {
    EXPECT_EQ(core[i].first, expected[i].position);
    EXPECT_EQ(core[i].second, expected[i].handler);
  }

  // The same exceptions as numbers of the compiled enum, where core exceptions are negative.
  struct Exception {
    IRQn_Type irqn;
    uint32_t position;
  };
  // Reset is at position 1 but has no row here. The enum's number is the position less 16, so
  // SysTick at 15 is -1 and NonMaskableInt at 2 is -14.
  const Exception numbers[] = {{NonMaskableInt_IRQn, 2}, {HardFault_IRQn, 3},  {MemoryManagement_IRQn, 4},
                               {BusFault_IRQn, 5},       {UsageFault_IRQn, 6}, {SVCall_IRQn, 11},
                               {DebugMonitor_IRQn, 12},  {PendSV_IRQn, 14},    {SysTick_IRQn, 15}};
  // Both sides are cast to int so that the negative numbers are added and compared as signed
  // values.
  for (const Exception& e : numbers) EXPECT_EQ(static_cast<int>(e.irqn) + 16, static_cast<int>(e.position));
}

TEST(DeviceVectors, PositionsAscendWithoutDuplicatesAndFitTheTable) {
  std::set<std::string> names;
  // Starting at 0 also rules out a row for position 0: on this core the first word of the table is
  // the initial stack pointer, not a handler.
  uint32_t last = 0;
  for (const Vector& v : kVectors) {
    // Strictly greater, so a repeated position fails as well as one out of order. Gaps are
    // allowed; reserved positions simply have no row.
    EXPECT_GT(v.position, last) << v.handler << " out of order";
    last = v.position;
    // insert reports false when the name is already in the set, so a handler given to two
    // positions is caught even though the positions differ.
    EXPECT_TRUE(names.insert(v.handler).second) << v.handler << " twice";
  }
  // Interrupts run from 0 to VGATERM_IRQ_COUNT - 1, and the highest is at 16 + count - 1. A count
  // that is not raised along with a new last vector fails here.
  EXPECT_EQ(last, 15u + VGATERM_IRQ_COUNT);
}

// Every device line of IRQn_Type has its handler at 16 + n in the vector
// list, and every handler of the list has its IRQn (read from the header).
TEST(DeviceVectors, InterruptNumbersAndVectorListAgree) {
  std::string header = readFile(kHeaderPath);
  ASSERT_FALSE(header.empty()) << kHeaderPath;
  // Keyed by handler name rather than by the enum's own, so it can be held directly against
  // listLines.
  std::map<std::string, uint32_t> enumLines;
  std::istringstream in(header);
  std::string text;
  // Takes the enum lines with a plain number: "TIM1_CC_IRQn = 27," becomes TIM1_CC_IRQHandler with
  // 27, as the conversion stops at the comma. A value starting with a minus is a core exception
  // and is left out; those are tested on their own above.
  while (std::getline(in, text)) {
    std::vector<std::string> w = words(text);
    // "  TIM1_CC_IRQn          = 27,"
    if (w.size() >= 3 && endsWith(w[0], "_IRQn") && w[1] == "=" && w[2][0] != '-')
      enumLines[w[0].substr(0, w[0].size() - 5) + "_IRQHandler"] = number(w[2]);
  }
  // Core rows are dropped to match, and 16 is taken off, so both maps hold device interrupt
  // numbers. Position 43 becomes 27.
  std::map<std::string, uint32_t> listLines;
  for (const Vector& v : kVectors)
    if (v.position >= 16) listLines[v.handler] = v.position - 16;
  // From the header to the list: this finds handlers that are missing and numbers that disagree.
  for (const auto& [handler, n] : enumLines) {
    auto it = listLines.find(handler);
    if (it == listLines.end())
      ADD_FAILURE() << handler << " (IRQ " << n << ") missing from the vector list";
    else
      EXPECT_EQ(it->second, n) << handler << ": vector list and IRQn_Type disagree";
  }
  // The way back needs only the names, since the numbers of handlers found in both maps were
  // compared above. The count after it then catches a line missing from both, which neither loop
  // can see.
  for (const auto& [handler, n] : listLines)
    if (!enumLines.count(handler)) ADD_FAILURE() << handler << " (IRQ " << n << ") has no IRQn in the header";
  // Lines 30, 43-46, 48, 50, 53 and 75 are reserved.
  EXPECT_EQ(enumLines.size(), static_cast<size_t>(VGATERM_IRQ_COUNT) - 9u);

  // Spot checks of the lines the firmware enables, through the compiled enum.
  const std::pair<IRQn_Type, uint32_t> used[] = {{DMA1_Channel3_IRQn, 13},
                                                 {DMA1_Channel5_IRQn, 15},
                                                 {DMA1_Channel6_IRQn, 16},
                                                 {TIM1_CC_IRQn, 27},
                                                 {TIM2_IRQn, 28}};
  // The checks above read the header as text; this one uses the values the compiler gives the
  // enumerators.
  for (const auto& [irqn, n] : used) EXPECT_EQ(static_cast<uint32_t>(irqn), n);
}

// ---------------------------------------------------------------------------
// Core blocks: not in the SVD, held against the Armv7-M addresses
// ---------------------------------------------------------------------------

TEST(DeviceCore, SystemControlSpaceRegistersAtArchitecturalAddresses) {
  struct Case {
    const char* name;
    uint32_t ours;
    // Literal addresses, so a wrong base and a wrong offset in our definitions cannot hide behind
    // each other unless they cancel out exactly.
    uint32_t architecture;
  };
  // The member's offset is added in the host window and the sum converted, which works because
  // ppbAddress accepts any address in the window. The last IPR word is 59 * 4 = 0xEC past
  // 0xE000E400, at 0xE000E4EC; SHPR3 is two words past SHPR1, at 0xE000ED20.
  const Case cases[] = {
      {"SysTick CTRL", ppbAddress(SysTick_BASE + offsetof(SysTick_Type, CTRL)), 0xE000E010},
      {"SysTick LOAD", ppbAddress(SysTick_BASE + offsetof(SysTick_Type, LOAD)), 0xE000E014},
      {"SysTick VAL", ppbAddress(SysTick_BASE + offsetof(SysTick_Type, VAL)), 0xE000E018},
      {"SysTick CALIB", ppbAddress(SysTick_BASE + offsetof(SysTick_Type, CALIB)), 0xE000E01C},
      {"NVIC ISER0", ppbAddress(NVIC_BASE + offsetof(NVIC_Type, ISER)), 0xE000E100},
      {"NVIC ICER0", ppbAddress(NVIC_BASE + offsetof(NVIC_Type, ICER)), 0xE000E180},
      {"NVIC ISPR0", ppbAddress(NVIC_BASE + offsetof(NVIC_Type, ISPR)), 0xE000E200},
      {"NVIC ICPR0", ppbAddress(NVIC_BASE + offsetof(NVIC_Type, ICPR)), 0xE000E280},
      {"NVIC IABR0", ppbAddress(NVIC_BASE + offsetof(NVIC_Type, IABR)), 0xE000E300},
      {"NVIC IPR0", ppbAddress(NVIC_BASE + offsetof(NVIC_Type, IPR)), 0xE000E400},
      {"NVIC IPR59", ppbAddress(NVIC_BASE + offsetof(NVIC_Type, IPR) + 59 * 4), 0xE000E4EC},
      {"NVIC STIR", ppbAddress(NVIC_BASE + offsetof(NVIC_Type, STIR)), 0xE000EF00},
      {"SCB CPUID", ppbAddress(SCB_BASE + offsetof(SCB_Type, CPUID)), 0xE000ED00},
      {"SCB ICSR", ppbAddress(SCB_BASE + offsetof(SCB_Type, ICSR)), 0xE000ED04},
      {"SCB VTOR", ppbAddress(SCB_BASE + offsetof(SCB_Type, VTOR)), 0xE000ED08},
      {"SCB AIRCR", ppbAddress(SCB_BASE + offsetof(SCB_Type, AIRCR)), 0xE000ED0C},
      {"SCB SCR", ppbAddress(SCB_BASE + offsetof(SCB_Type, SCR)), 0xE000ED10},
      {"SCB CCR", ppbAddress(SCB_BASE + offsetof(SCB_Type, CCR)), 0xE000ED14},
      {"SCB SHPR1", ppbAddress(SCB_BASE + offsetof(SCB_Type, SHPR)), 0xE000ED18},
      {"SCB SHPR3", ppbAddress(SCB_BASE + offsetof(SCB_Type, SHPR) + 8), 0xE000ED20},
      {"SCB SHCSR", ppbAddress(SCB_BASE + offsetof(SCB_Type, SHCSR)), 0xE000ED24},
      {"SCB CFSR", ppbAddress(SCB_BASE + offsetof(SCB_Type, CFSR)), 0xE000ED28},
      {"SCB HFSR", ppbAddress(SCB_BASE + offsetof(SCB_Type, HFSR)), 0xE000ED2C},
      {"SCB MMFAR", ppbAddress(SCB_BASE + offsetof(SCB_Type, MMFAR)), 0xE000ED34},
      {"SCB BFAR", ppbAddress(SCB_BASE + offsetof(SCB_Type, BFAR)), 0xE000ED38},
      {"SCB CPACR", ppbAddress(SCB_BASE + offsetof(SCB_Type, CPACR)), 0xE000ED88},
  };
  // Not fatal, so a shifted struct shows as a run of failing names, and the first of them tells
  // where the shift begins.
  for (const Case& c : cases) EXPECT_EQ(c.ours, c.architecture) << c.name;
}

TEST(DeviceCore, SystemControlBitsAtArchitecturalPositions) {
  // Masks already in place in the register, ours first. A field wider than one bit is written as
  // its full width shifted: PRIGROUP is three bits from bit 8, and CP10 with CP11 make four bits
  // from bit 20.
  const std::pair<uint32_t, uint32_t> cases[] = {
      {SCB_SCR_SLEEPONEXIT_Msk, 1u << 1},
      {SCB_SCR_SLEEPDEEP_Msk, 1u << 2},
      {SCB_AIRCR_PRIGROUP_Msk, 7u << 8},
      {SCB_AIRCR_VECTKEY_Msk, 0xFFFFu << 16},
      {SCB_ICSR_PENDSTSET_Msk, 1u << 26},
      {SCB_ICSR_VECTACTIVE_Msk, 0x1FFu},
      {SCB_CPACR_CP10_Msk | SCB_CPACR_CP11_Msk, 0xFu << 20},
      {SysTick_CTRL_ENABLE_Msk, 1u << 0},
      {SysTick_CTRL_TICKINT_Msk, 1u << 1},
      {SysTick_CTRL_CLKSOURCE_Msk, 1u << 2},
      {SysTick_CTRL_COUNTFLAG_Msk, 1u << 16},
      {SysTick_LOAD_RELOAD_Msk, 0xFFFFFFu},
  };
  for (const auto& [ours, architecture] : cases) EXPECT_EQ(ours, architecture);
}

// Priority grouping g splits the 4 implemented bits of a priority into
// pre-emption bits (7 - g, at most 4) and sub-priority bits (g - 3, at least
// 0); each argument is cut to its own bits.
TEST(DeviceCore, EncodePriorityFollowsTheGroupingRule) {
  struct Case {
    // The arguments in the order NVIC_EncodePriority takes them, then the expected result,
    // right-aligned in the four implemented bits.
    uint32_t group, preempt, sub, encoded;
  };
  // Group 6 leaves 1 pre-emption bit and 3 sub-priority bits: 1 and 3 give (1 << 3) | 3 = 11.
  // Group 4 with 9 and 3 keeps 9 & 7 = 1 and 3 & 1 = 1, which gives (1 << 1) | 1 = 3. Group 0
  // would give 7 pre-emption bits but is held at 4, so 2 stays 2.
  const Case cases[] = {
      {7, 0, 1, 1}, {7, 0, 2, 2},   {7, 3, 2, 2},   // all four bits sub-priority: pre-emption dropped
      {3, 1, 0, 1}, {3, 15, 0, 15}, {3, 16, 0, 0},  // all four bits pre-emption: sub dropped, masked
      {3, 2, 5, 2}, {0, 2, 0, 2},                   // groups below 3 behave as 3 with four bits
      {4, 1, 1, 3}, {5, 1, 1, 5},   {6, 1, 3, 11},  // 3+1, 2+2, 1+3 splits
      {6, 3, 9, 9}, {4, 9, 3, 3},                   // out-of-range parts cut to their width
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NVIC_EncodePriority(c.group, c.preempt, c.sub), c.encoded)
        << "group " << c.group << " preempt " << c.preempt << " sub " << c.sub;
    // 99 is more than four bits can hold, so it cannot be taken for a decoded part.
    uint32_t preempt = 99, sub = 99;
    // The encoded value comes first here and the group second, the reverse of encoding, where the
    // group leads; both are plain integers, so the compiler would not notice a swap.
    NVIC_DecodePriority(c.encoded, c.group, &preempt, &sub);
    // Compares the encoded value after the round trip rather than the parts, because parts out of
    // range were cut when encoding and cannot come back: 9 and 3 in group 4 return as 1 and 1.
    EXPECT_EQ(NVIC_EncodePriority(c.group, preempt, sub), c.encoded) << "decode of group " << c.group;
  }
}

}  // namespace
