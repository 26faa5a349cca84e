// Cycle cost of the Cortex-M4's instructions, computed once per translated
// block. The emulator advances time by a block's cost at its start and puts
// each access inside the block at the block's start plus the cycles of the
// instructions before it. What depends on the moment (a branch's refill,
// flash wait states, a peripheral read's bus bridge) is added by the
// processor model (emu/cpu.cpp) and the flash accelerator (flash_cache.h).
//
// The board model: every figure the emulator charges, with its source.
//   TRM  = Arm Cortex-M4 Technical Reference Manual (r0p1), 3.3.1, Table 3-1
//   M3   = Arm Cortex-M3 Technical Reference Manual, 5.5 (exception timing)
//   KA   = Arm knowledge article 103489845, Cortex-M interrupt latency
//   RM   = STM32L4 reference manual (RM0394): 3.3.3 read access latency,
//          3.3.4 instruction and data caches, 2.1 bus matrix
//   DS   = STM32L432KC datasheet, 6.3.7 low-power mode wake-up timings
//
//   what                                          cycles          source
//   data processing, moves, compares, IT, NOP     1               TRM
//   MUL, MLA, MLS, SMULL, UMULL, SMLAL, UMLAL     1               TRM
//   SDIV, UDIV (2 to 12 by the operands)          6 (a middle)    TRM
//   LDR and its byte, halfword, exclusive forms   2               TRM
//     right after a single load or store whose
//     result is not its address: pipelined      1 (N loads N+1) TRM note b
//   STR and its forms (data phase overlaps)       1               TRM note b
//   LDRD, STRD                                    3               TRM
//   LDM, STM, PUSH, POP (and VFP lists)           1 + N           TRM
//   POP or LDM with PC                            1 + N + P       TRM
//   LDR into PC                                   3 + P           TRM (>= 5)
//   TBB, TBH (the table load included)            4 + P           TRM (>= 6)
//   taken branch (B, BL, BX, BLX, CBZ, CBNZ)      1 + P           TRM
//   P, the refill: 1, +1 when the target is a
//     32-bit instruction at an odd halfword, +1
//     when the target comes from a register or
//     memory (not known in decode)                1..3            TRM note on P
//   WFI                                           1 (then sleep)  TRM
//   exception entry: stacking, vector fetch       12 + fetch      KA, M3
//   tail-chain into the next exception            6 + fetch       KA, M3
//   exception return (unstacking)                 10              KA, M3
//   wake-up from Sleep                            6               DS
//   peripheral read on AHB (DMA, RCC, flash,
//     GPIO) / on APB1 or APB2 (bridge)            +1 / +2         RM 2.1 (estimate)
//   peripheral write (write buffer)               +0              TRM, RM 2.1
//   flash: a 64-bit word not in the cache         + wait states   RM 3.3.3, 3.3.4
//
// The ideal model (--cycle-model ideal) keeps the emulator's first figures
// for comparison: LDR always 2, MLA and MLS 2, TBB and TBH 2, every taken
// branch +2, entry 12, tail-chain 6, return 10, and no flash wait states,
// caches, wake-up or bus latency.
#pragma once

#include <cstdint>
#include <memory>

#include "flash_cache.h"
#include <unordered_map>
#include <vector>

namespace emu {

// Which table of costs a run uses (see the table above).
enum class CycleModel { Board, Ideal };

constexpr uint32_t kIdealBranchRefill = 2;
constexpr uint32_t kExceptionEntryCycles = 12;
constexpr uint32_t kTailChainCycles = 6;
constexpr uint32_t kExceptionReturnCycles = 10;
constexpr uint32_t kWakeUpCycles = 6;
constexpr uint32_t kAhbReadCycles = 1;
constexpr uint32_t kApbReadCycles = 2;

// The refill P of a taken branch to `target` on the board: 1, one more for a
// 32-bit target instruction that straddles a fetch word, one more when the
// branch took its target from a register or memory.
inline uint32_t branchRefill(uint32_t target, bool targetWide, bool indirect) {
  return 1u + (targetWide && (target & 2u) ? 1u : 0u) + (indirect ? 1u : 0u);
}

// Extra cycles of a peripheral read through the bus matrix: AHB1 and AHB2
// (DMA, RCC, flash interface, GPIO) one, the APB bridges two; the core's own
// registers (SysTick, NVIC, SCB) none.
inline uint32_t peripheralReadCycles(uint32_t addr) {
  if (addr >= 0xE0000000u) return 0;
  if (addr >= 0x40020000u) return kAhbReadCycles;
  return kApbReadCycles;
}

// A literal (PC-relative) load of a block: it reads flash through the data cache.
struct LiteralLoad {
  uint16_t prefix = 0;  // cycles of the block's instructions before it
  uint32_t addr = 0;    // the flash address it reads
};

// One load or store of a block that can reach a device register: enough of
// its addressing to tell, from the registers at the moment of an access,
// whether that access is this instruction's.
struct MemOp {
  uint32_t addr = 0;      // instruction address
  uint16_t prefix = 0;    // cycles of the block's instructions before this one
  int8_t base = -1;       // r0..r12 (Unicorn register ids are looked up by index)
  int8_t index = -1;      // index register or -1
  uint8_t lshift = 0;     // index shifted left by this
  bool subtract = false;  // index is subtracted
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
  uint32_t lastInsn = 0;              // address of the block's last instruction
  bool firstWide = false;             // the first instruction is 32 bits wide
  bool endsIndirect = false;          // the last one branches to a target from a register or memory
  std::vector<uint16_t> prefixAt;     // by halfword offset: cycles before the instruction there
  std::vector<MemOp> memOps;          // in program order
  std::vector<LiteralLoad> literals;  // board model only
  mutable FlashMemo flash;            // board model only
  mutable std::vector<LearnedAccess> learned;

  uint32_t prefixOf(uint32_t pc) const {
    const uint32_t h = (pc - addr) / 2;
    return h < prefixAt.size() ? prefixAt[h] : cycles;
  }
};

// Decodes blocks with capstone and caches them by start address.
class CostModel {
 public:
  explicit CostModel(CycleModel model = CycleModel::Board);
  CycleModel model() const { return model_; }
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

  CycleModel model_;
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
