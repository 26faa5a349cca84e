// Cycle cost of the Cortex-M4's instructions, computed once per translated
// block. The emulator advances time by a block's cost at its start and puts
// each access inside the block at the block's start plus the cycles of the
// instructions before it.
//
// The table (one place; figures of the Cortex-M4 pipeline at zero wait states):
//
//   instruction                                   cycles
//   data processing, moves, compares, IT, NOP      1
//   MUL, SMULL, UMULL, SMLAL, UMLAL                1
//   MLA, MLS                                       2
//   SDIV, UDIV (2 to 12, depending on operands)    6
//   LDR, LDRB, LDRH, LDRSB, LDRSH, LDREX           2
//   STR, STRB, STRH (pipelined with neighbours)    1
//   LDRD, STRD                                     3
//   LDM, STM, PUSH, POP (and VFP load/store lists) 1 + number of registers
//   TBB, TBH                                       2 (+ the branch refill)
//   WFI                                            1 (then sleep)
//   taken branch (B, BL, BX, BLX, CBZ, CBNZ, POP
//     or LDR into PC, TBB, TBH): pipeline refill   +2 on top of the above
//   exception entry (stacking, vector fetch)       12
//   tail-chaining into the next exception          6
//   exception return (unstacking)                  10
//
// Flash wait states: three at 50.4 MHz, hidden by the instruction cache for
// code that runs repeatedly; modelled as none.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace emu {

constexpr uint32_t kTakenBranchExtra = 2;
constexpr uint32_t kExceptionEntryCycles = 12;
constexpr uint32_t kTailChainCycles = 6;
constexpr uint32_t kExceptionReturnCycles = 10;

// One load or store of a block that can reach a device register: enough of
// its addressing to tell, from the registers at the moment of an access,
// whether that access is this instruction's.
struct MemOp {
  uint32_t addr = 0;     // instruction address
  uint16_t prefix = 0;   // cycles of the block's instructions before this one
  int8_t base = -1;      // r0..r12 (Unicorn register ids are looked up by index)
  int8_t index = -1;     // index register or -1
  uint8_t lshift = 0;    // index shifted left by this
  bool subtract = false; // index is subtracted
  bool postIndex = false;
  int32_t disp = 0;
  int8_t listDown = 0;   // LDM/STM: 0 not a list, +1 increment after, -1 decrement before
  uint8_t accesses = 1;  // words or units the instruction moves
};

// Which memory instruction made the k-th register access of a block's last
// run, and the 1 KB page it reached: the next run that reaches the same page
// with its k-th access takes the same instruction without reading registers.
struct LearnedAccess {
  uint16_t memIndex;
  uint32_t page;
};

struct BlockInfo {
  uint32_t addr = 0;
  uint32_t size = 0;
  uint32_t cycles = 0;
  uint32_t lastInsn = 0;           // address of the block's last instruction
  std::vector<uint16_t> prefixAt;  // by halfword offset: cycles before the instruction there
  std::vector<MemOp> memOps;       // in program order
  mutable std::vector<LearnedAccess> learned;

  uint32_t prefixOf(uint32_t pc) const {
    const uint32_t h = (pc - addr) / 2;
    return h < prefixAt.size() ? prefixAt[h] : cycles;
  }
};

// Decodes blocks with capstone and caches them by start address.
class CostModel {
 public:
  CostModel();
  ~CostModel();
  CostModel(const CostModel&) = delete;
  CostModel& operator=(const CostModel&) = delete;

  // The block of `size` bytes at `addr` if it has been decoded, else nullptr.
  const BlockInfo* cached(uint32_t addr, uint32_t size) {
    BlockInfo* b = addr - kFlashStart < kFlashBytes ? flashBlocks_[(addr - kFlashStart) / 2].get() : lookup(addr);
    return b && b->size == size ? b : nullptr;
  }
  // Decodes the block; `code` points at its bytes.
  const BlockInfo& decode(uint32_t addr, uint32_t size, const uint8_t* code);
  // A decoded block held CPS or MSR (the only writers of PRIMASK).
  bool primaskWritten() const { return primaskWritten_; }
  // A decoded block held a floating-point instruction (which marks the
  // floating-point context active in CONTROL).
  bool floatingPointSeen() const { return floatingPointSeen_; }
  // WFI instructions seen in decoded blocks since the last call.
  std::vector<uint32_t> takeNewWfi() { return std::move(newWfi_); }

  // Cost of one instruction given as bytes (for tests and for faults).
  uint32_t instructionCycles(uint32_t addr, const uint8_t* code, uint32_t size);
  size_t blocksDecoded() const { return decoded_; }

 private:
  BlockInfo* lookup(uint32_t addr);

  size_t handle_ = 0;  // capstone csh
  // Flash blocks by halfword index (fast); anything else in a map.
  std::vector<std::unique_ptr<BlockInfo>> flashBlocks_;
  std::unordered_map<uint32_t, std::unique_ptr<BlockInfo>> otherBlocks_;
  size_t decoded_ = 0;
  std::vector<uint32_t> newWfi_;
  bool primaskWritten_ = false;
  bool floatingPointSeen_ = false;
  static constexpr uint32_t kFlashStart = 0x08000000u;
  static constexpr uint32_t kFlashBytes = 256u * 1024u;
};

}  // namespace emu
