#include "cost_model.h"

#include <capstone/capstone.h>

#include "memory_map.h"

namespace emu {

namespace {

csh cs(size_t h) { return static_cast<csh>(h); }

// r0..r12 as 0..12; the stack pointer, link register and PC as 13..15.
int regIndex(unsigned r) {
  if (r >= ARM_REG_R0 && r <= ARM_REG_R12) return static_cast<int>(r - ARM_REG_R0);
  if (r == ARM_REG_SP) return 13;
  if (r == ARM_REG_LR) return 14;
  if (r == ARM_REG_PC) return 15;
  return -1;
}

struct Decoded {
  uint32_t cycles = 1;
  bool memory = false;  // a candidate for device register access
  MemOp op;
  // For the board model's pipelining of neighbouring loads and stores.
  bool singleLoad = false, singleStore = false;
  int loadDest = -1;     // register a single load writes
  int addrReg = -1;      // base register of a single load or store
  bool literal = false;  // PC-relative load
  uint32_t literalAddr = 0;
  bool indirect = false;  // writes PC from a register or memory
};

unsigned registerOperands(const cs_arm& a, unsigned from) {
  unsigned n = 0;
  for (unsigned i = from; i < a.op_count; ++i)
    if (a.operands[i].type == ARM_OP_REG) ++n;
  return n;
}

bool listHasPc(const cs_arm& a, unsigned from) {
  for (unsigned i = from; i < a.op_count; ++i)
    if (a.operands[i].type == ARM_OP_REG && a.operands[i].reg == ARM_REG_PC) return true;
  return false;
}

bool writesPc(const cs_arm& a) {
  return a.op_count > 0 && a.operands[0].type == ARM_OP_REG && a.operands[0].reg == ARM_REG_PC;
}

Decoded classify(const cs_insn& insn, CycleModel model) {
  const bool board = model == CycleModel::Board;
  Decoded d;
  const cs_arm& a = insn.detail->arm;
  unsigned listFirst = 0;  // first operand of a register list
  switch (insn.id) {
    case ARM_INS_LDR:
    case ARM_INS_LDRB:
    case ARM_INS_LDRH:
    case ARM_INS_LDRSB:
    case ARM_INS_LDRSH:
    case ARM_INS_LDRT:
    case ARM_INS_LDRBT:
    case ARM_INS_LDRHT:
    case ARM_INS_LDRSBT:
    case ARM_INS_LDRSHT:
    case ARM_INS_LDREX:
    case ARM_INS_LDREXB:
    case ARM_INS_LDREXH:
      d.cycles = 2;
      d.memory = true;
      d.singleLoad = true;
      if (a.op_count > 0 && a.operands[0].type == ARM_OP_REG) d.loadDest = regIndex(a.operands[0].reg);
      if (board && d.loadDest == 15) {
        d.cycles = 3;
        d.indirect = true;
      }
      break;
    case ARM_INS_STR:
    case ARM_INS_STRB:
    case ARM_INS_STRH:
    case ARM_INS_STRT:
    case ARM_INS_STRBT:
    case ARM_INS_STRHT:
    case ARM_INS_STREX:
    case ARM_INS_STREXB:
    case ARM_INS_STREXH:
      d.cycles = 1;
      d.memory = true;
      d.singleStore = true;
      break;
    case ARM_INS_LDRD:
    case ARM_INS_STRD:
    case ARM_INS_LDREXD:
    case ARM_INS_STREXD:
      d.cycles = 3;
      d.memory = true;
      d.op.accesses = 2;
      break;
    case ARM_INS_LDM:
    case ARM_INS_STM:
      listFirst = 1;
      d.op.listDown = 1;
      break;
    case ARM_INS_LDMDB:
    case ARM_INS_STMDB:
      listFirst = 1;
      d.op.listDown = -1;
      break;
    case ARM_INS_PUSH:
    case ARM_INS_POP:
    case ARM_INS_VPUSH:
    case ARM_INS_VPOP:
    case ARM_INS_VLDMIA:
    case ARM_INS_VSTMIA:
    case ARM_INS_VLDMDB:
    case ARM_INS_VSTMDB: {
      // Stack and FPU traffic: the cost only.
      const unsigned from =
          insn.id == ARM_INS_PUSH || insn.id == ARM_INS_POP || insn.id == ARM_INS_VPUSH || insn.id == ARM_INS_VPOP ? 0
                                                                                                                   : 1;
      d.cycles = 1 + registerOperands(a, from);
      d.indirect = board && insn.id == ARM_INS_POP && listHasPc(a, 0);
      return d;
    }
    case ARM_INS_MLA:
    case ARM_INS_MLS:
      d.cycles = board ? 1 : 2;
      return d;
    case ARM_INS_SDIV:
    case ARM_INS_UDIV:
      d.cycles = 6;
      return d;
    case ARM_INS_TBB:
    case ARM_INS_TBH:
      d.cycles = board ? 4 : 2;
      d.indirect = board;
      if (board) {
        // The table follows the instruction; which entry is read is known
        // only at run time, so its first word stands for it.
        d.literal = true;
        d.literalAddr = static_cast<uint32_t>(insn.address) + 4u;
      }
      return d;
    case ARM_INS_BX:
    case ARM_INS_BLX:
      d.indirect = board && a.op_count > 0 && a.operands[0].type == ARM_OP_REG;
      return d;
    case ARM_INS_MOV:
    case ARM_INS_ADD:
      d.indirect = board && writesPc(a);
      return d;
    default:
      return d;
  }
  if (d.op.listDown != 0) {
    const unsigned n = registerOperands(a, listFirst);
    d.cycles = 1 + n;
    d.indirect = board && (insn.id == ARM_INS_LDM || insn.id == ARM_INS_LDMDB) && listHasPc(a, listFirst);
    if (a.op_count < 1 || a.operands[0].type != ARM_OP_REG) return d;
    d.op.base = static_cast<int8_t>(regIndex(a.operands[0].reg));
    d.op.accesses = static_cast<uint8_t>(n);
    d.memory = d.op.base >= 0 && d.op.base <= 12;
    return d;
  }
  // Single and dual transfers: find the memory operand.
  for (unsigned i = 0; i < a.op_count; ++i) {
    const cs_arm_op& o = a.operands[i];
    if (o.type != ARM_OP_MEM) continue;
    const int base = regIndex(o.mem.base);
    d.addrReg = base;
    if (base == 15 && (d.singleLoad || insn.id == ARM_INS_LDRD)) {
      // A literal: the word-aligned PC (this instruction + 4) plus the offset.
      d.literal = true;
      d.literalAddr = ((static_cast<uint32_t>(insn.address) + 4u) & ~3u) + static_cast<uint32_t>(o.mem.disp);
    }
    // Literal loads read flash, stack accesses read RAM: never a register.
    if (base < 0 || base > 12) {
      d.memory = false;
      return d;
    }
    d.op.base = static_cast<int8_t>(base);
    d.op.index = static_cast<int8_t>(o.mem.index == ARM_REG_INVALID ? -1 : regIndex(o.mem.index));
    d.op.subtract = o.mem.scale < 0;
    d.op.lshift =
        static_cast<uint8_t>(o.mem.lshift > 0 ? o.mem.lshift : (o.shift.type == ARM_SFT_LSL ? o.shift.value : 0));
    d.op.disp = o.mem.disp;
    // Post-indexed forms name the offset as an operand after the memory one;
    // the access itself is at the base.
    d.op.postIndex = a.writeback && i + 1 < a.op_count;
    return d;
  }
  d.memory = false;
  return d;
}

// The board model's pipelining: a single load right after a single load or
// store overlaps its address phase with the other's data phase and costs
// one cycle, unless its address comes from the register the previous load
// writes.
void pipeline(Decoded& d, const Decoded& prev) {
  if (!d.singleLoad || d.indirect || !(prev.singleLoad || prev.singleStore) || prev.indirect) return;
  if (prev.singleLoad && prev.loadDest >= 0 && prev.loadDest == d.addrReg) return;
  d.cycles = 1;
}

}  // namespace

CostModel::CostModel(CycleModel model) : model_(model), flashBlocks_(kFlashSize / 2) {
  static_assert(kFlashStart == kFlashBase && kFlashBytes == kFlashSize, "flash geometry");
  csh h = 0;
  if (cs_open(CS_ARCH_ARM, static_cast<cs_mode>(CS_MODE_THUMB | CS_MODE_MCLASS), &h) == CS_ERR_OK) {
    cs_option(h, CS_OPT_DETAIL, CS_OPT_ON);
    handle_ = static_cast<size_t>(h);
  }
}

CostModel::~CostModel() {
  if (handle_) {
    csh h = cs(handle_);
    cs_close(&h);
  }
}

BlockInfo* CostModel::lookup(uint32_t addr) {
  if (inFlash(addr)) return flashBlocks_[(addr - kFlashBase) / 2].get();
  auto it = otherBlocks_.find(addr);
  return it == otherBlocks_.end() ? nullptr : it->second.get();
}

const BlockInfo& CostModel::decode(uint32_t addr, uint32_t size, const uint8_t* code) {
  auto info = std::make_unique<BlockInfo>();
  info->addr = addr;
  info->size = size;
  info->lastInsn = addr;
  info->prefixAt.assign(size / 2 + 1, 0);
  uint32_t cycles = 0;
  uint32_t done = 0;  // bytes decoded
  if (handle_ && code) {
    cs_insn* insn = nullptr;
    const size_t n = cs_disasm(cs(handle_), code, size, addr, 0, &insn);
    Decoded prev;
    for (size_t i = 0; i < n; ++i) {
      const uint32_t off = static_cast<uint32_t>(insn[i].address) - addr;
      for (uint32_t h = off / 2; h < (off + insn[i].size) / 2 && h < info->prefixAt.size(); ++h)
        info->prefixAt[h] = static_cast<uint16_t>(cycles);
      if (insn[i].id == ARM_INS_WFI) newWfi_.push_back(static_cast<uint32_t>(insn[i].address));
      if (insn[i].id == ARM_INS_CPS || insn[i].id == ARM_INS_MSR) primaskWritten_ = true;
      // Every floating-point instruction's mnemonic starts with V.
      if (insn[i].mnemonic[0] == 'v') floatingPointSeen_ = true;
      Decoded d = classify(insn[i], model_);
      if (model_ == CycleModel::Board) {
        pipeline(d, prev);
        if (i == 0) info->firstWide = insn[i].size == 4;
        if (d.literal && inFlash(d.literalAddr, 4))
          info->literals.push_back(LiteralLoad{static_cast<uint16_t>(cycles), d.literalAddr});
        if (d.literal && inSram2(d.literalAddr) && info->sram2Literals < UINT8_MAX) ++info->sram2Literals;
        if (insn[i].id == ARM_INS_DSB) info->barrierPrefix = static_cast<int32_t>(cycles);
        info->endsIndirect = d.indirect;
      }
      prev = d;
      if (d.memory) {
        d.op.addr = static_cast<uint32_t>(insn[i].address);
        d.op.prefix = static_cast<uint16_t>(cycles);
        info->memOps.push_back(d.op);
      }
      cycles += d.cycles;
      done = off + insn[i].size;
      info->lastInsn = static_cast<uint32_t>(insn[i].address);
    }
    if (insn) cs_free(insn, n);
  }
  // Bytes capstone could not decode (the engine will fault on them): one
  // cycle per halfword.
  for (uint32_t off = done; off < size; off += 2) {
    if (off / 2 < info->prefixAt.size()) info->prefixAt[off / 2] = static_cast<uint16_t>(cycles);
    ++cycles;
  }
  info->prefixAt.back() = static_cast<uint16_t>(cycles);
  info->cycles = cycles;
  ++decoded_;
  BlockInfo* raw = info.get();
  if (inFlash(addr))
    flashBlocks_[(addr - kFlashBase) / 2] = std::move(info);
  else
    otherBlocks_[addr] = std::move(info);
  return *raw;
}

uint32_t CostModel::instructionCycles(uint32_t addr, const uint8_t* code, uint32_t size) {
  if (!handle_) return 1;
  cs_insn* insn = nullptr;
  const size_t n = cs_disasm(cs(handle_), code, size, addr, 1, &insn);
  uint32_t c = n ? classify(insn[0], model_).cycles : 1;
  if (insn) cs_free(insn, n);
  return c;
}

}  // namespace emu
