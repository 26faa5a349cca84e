// The video handlers' code in the firmware image, read back from the ELF
// file and decoded: where it runs and how each handler ends.
#include <gtest/gtest.h>

#include <capstone/capstone.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "elf_loader.h"
#include "memory_map.h"
#include "paths.h"

namespace {

const char* const kVideoHandlers[] = {"TIM1_CC_IRQHandler", "TIM2_IRQHandler", "DMA1_Channel3_IRQHandler"};

struct Insn {
  uint32_t addr;
  std::string mnemonic, operands;
  bool store = false;     // writes memory
  bool returns = false;   // ends the function (POP or LDM with PC, BX LR)
  bool tailCall = false;  // a branch out of the function
  bool call = false;      // BL, BLX
  bool jump = false;      // B, CBZ, CBNZ
  bool barrier = false;   // DSB
  uint32_t target = 0;    // of a direct branch or call, else 0
};

class ImageCode : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st;
    if (stat(testpaths::firmwareElf(), &st) != 0)
      FAIL() << testpaths::firmwareElf() << " is missing: build the board preset first";
    std::string error;
    ASSERT_TRUE(emu::loadElf(testpaths::firmwareElf(), image_, error)) << error;
    ASSERT_EQ(cs_open(CS_ARCH_ARM, static_cast<cs_mode>(CS_MODE_THUMB | CS_MODE_MCLASS), &cs_), CS_ERR_OK);
    cs_option(cs_, CS_OPT_DETAIL, CS_OPT_ON);
  }
  void TearDown() override {
    if (cs_) cs_close(&cs_);
  }

  // The bytes at run address `addr`: flash, or SRAM2's code-region address,
  // whose bytes the reset path copies from their place in flash.
  const uint8_t* bytesAt(uint32_t addr, uint32_t n) const {
    if (emu::inFlash(addr, n)) return image_.flash.data() + (addr - emu::kFlashBase);
    const emu::ElfSymbol* run = image_.symbol("_svideo_code");
    const emu::ElfSymbol* load = image_.symbol("_sivideo_code");
    if (!run || !load || !emu::inSram2Code(addr, n) || addr < run->value) return nullptr;
    const uint32_t at = load->value + (addr - run->value);
    return emu::inFlash(at, n) ? image_.flash.data() + (at - emu::kFlashBase) : nullptr;
  }

  std::vector<Insn> decode(const std::string& name) {
    std::vector<Insn> out;
    const emu::ElfSymbol* s = image_.symbol(name);
    EXPECT_TRUE(s && s->function && s->size > 0) << name;
    if (!s) return out;
    const uint32_t start = s->value & ~1u;
    const uint8_t* code = bytesAt(start, s->size);
    EXPECT_NE(code, nullptr) << name << " at 0x" << std::hex << start;
    if (!code) return out;
    uint32_t pool = start + s->size;
    cs_insn* insn = nullptr;
    const size_t n = cs_disasm(cs_, code, s->size, start, 0, &insn);
    for (size_t i = 0; i < n; ++i) {
      const cs_insn& c = insn[i];
      Insn d{static_cast<uint32_t>(c.address), c.mnemonic, c.op_str};
      const cs_arm& arm = c.detail->arm;
      bool writesPc = false;
      for (uint8_t k = 0; k < arm.op_count; ++k)
        if (arm.operands[k].type == ARM_OP_REG && arm.operands[k].reg == ARM_REG_PC) writesPc = true;
      switch (c.id) {
        case ARM_INS_STR:
        case ARM_INS_STRB:
        case ARM_INS_STRH:
        case ARM_INS_STRD:
        case ARM_INS_STREX:
        case ARM_INS_STREXB:
        case ARM_INS_STREXH:
        case ARM_INS_STM:
        case ARM_INS_STMDB:
        case ARM_INS_PUSH:
        case ARM_INS_VSTR:
        case ARM_INS_VPUSH:
        case ARM_INS_VSTMIA:
        case ARM_INS_VSTMDB:
          d.store = true;
          break;
        case ARM_INS_POP:
        case ARM_INS_LDM:
          d.returns = writesPc;
          break;
        case ARM_INS_BX:
          d.returns = arm.op_count == 1 && arm.operands[0].reg == ARM_REG_LR;
          break;
        case ARM_INS_BL:
        case ARM_INS_BLX:
          d.call = true;
          break;
        default:
          break;
      }
      const bool branch = c.id == ARM_INS_B || c.id == ARM_INS_CBZ || c.id == ARM_INS_CBNZ;
      for (uint8_t k = 0; k < arm.op_count; ++k)
        if (arm.operands[k].type == ARM_OP_IMM && (branch || d.call))
          d.target = static_cast<uint32_t>(arm.operands[k].imm);
      d.tailCall = branch && d.target != 0 && (d.target < start || d.target >= start + s->size);
      d.barrier = c.id == ARM_INS_DSB;
      d.jump = branch;
      // The literal pool follows the code: it starts at the lowest address
      // a PC-relative load reads, and is not decoded as instructions.
      if (d.addr >= pool) break;
      if (c.id == ARM_INS_LDR && arm.op_count == 2 && arm.operands[1].type == ARM_OP_MEM &&
          arm.operands[1].mem.base == ARM_REG_PC)
        pool = std::min(pool, ((d.addr + 4u) & ~3u) + static_cast<uint32_t>(arm.operands[1].mem.disp));
      out.push_back(d);
    }
    cs_free(insn, n);
    return out;
  }

  emu::ElfImage image_;
  csh cs_ = 0;
};

// Every exception return of a video handler comes after a DSB with no store
// in between, and no branch enters that stretch: a store still in the write
// buffer at the return can make the core take the next exception wrongly
// (Cortex-M4 erratum 838869, r0p1 as on this chip). A tail call would hide
// the end in another function, so there is none.
TEST_F(ImageCode, EachVideoHandlerReturnsOnlyAfterABarrierThatFollowsItsLastStore) {
  for (const char* name : kVideoHandlers) {
    SCOPED_TRACE(name);
    const std::vector<Insn> code = decode(name);
    ASSERT_FALSE(code.empty());
    std::set<uint32_t> targets;
    for (const Insn& i : code) {
      EXPECT_FALSE(i.tailCall) << "0x" << std::hex << i.addr << ": " << i.mnemonic << " " << i.operands;
      if (i.target) targets.insert(i.target);
    }
    int returns = 0;
    for (size_t r = 0; r < code.size(); ++r) {
      if (!code[r].returns) continue;
      ++returns;
      size_t b = r;
      while (b > 0 && !code[b - 1].barrier && !code[b - 1].store && !code[b - 1].call) --b;
      ASSERT_GT(b, 0u) << "no barrier before the return at 0x" << std::hex << code[r].addr;
      const Insn& before = code[b - 1];
      EXPECT_TRUE(before.barrier) << "the return at 0x" << std::hex << code[r].addr << " follows 0x" << before.addr
                                  << ": " << before.mnemonic << " " << before.operands;
      for (size_t k = b; k <= r; ++k)
        EXPECT_EQ(targets.count(code[k].addr), 0u)
            << "a branch enters between the barrier and the return at 0x" << std::hex << code[k].addr;
    }
    EXPECT_GT(returns, 0) << "the handler's end was not found";
  }
}

// The video handlers, and every function they call on their paths that run
// for each row and frame, run from SRAM2's code-region address: fetched with
// no flash wait states, whatever the thread left in the flash caches. (The
// full start runs once, for the first row after reset, and may stay in flash;
// so may callbacks of timer sources that are never enabled.)
TEST_F(ImageCode, TheVideoHandlersAndWhatTheyCallRunFromSram2) {
  const std::set<std::string> mayStayInFlash = {"myHAL_SPI_Transmit_DMA", "HAL_TIM_IC_CaptureCallback",
                                                "HAL_TIM_PeriodElapsedCallback", "HAL_TIM_TriggerCallback"};
  std::vector<std::string> todo(std::begin(kVideoHandlers), std::end(kVideoHandlers));
  std::set<std::string> seen;
  while (!todo.empty()) {
    const std::string name = todo.back();
    todo.pop_back();
    if (!seen.insert(name).second) continue;
    const emu::ElfSymbol* s = image_.symbol(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_TRUE(emu::inSram2Code(s->value & ~1u, s->size)) << name << " at 0x" << std::hex << s->value;
    for (const Insn& i : decode(name)) {
      if (!i.call && !i.tailCall) continue;
      std::string callee = image_.functionAt(i.target);
      // A call into flash goes through a veneer beside the caller, which
      // branches on: the name of the function it reaches is in its own.
      const std::string veneer = "_veneer";
      if (callee.size() > veneer.size() + 2 &&
          callee.compare(callee.size() - veneer.size(), veneer.size(), veneer) == 0)
        callee = callee.substr(2, callee.size() - 2 - veneer.size());
      ASSERT_FALSE(callee.empty()) << name << " calls 0x" << std::hex << i.target;
      if (!mayStayInFlash.count(callee)) todo.push_back(callee);
    }
  }
  EXPECT_GE(seen.size(), 6u) << "handlers, dispatch, callback, sleep-on-exit";
}

}  // namespace
