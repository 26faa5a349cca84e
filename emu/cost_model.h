// Cycle cost of the Cortex-M4's instructions, computed once per translated
// block. The emulator advances time by a block's cost at its start and puts
// each access inside the block at the block's start plus the cycles of the
// instructions before it. What depends on the moment (a branch's refill,
// flash wait states, a peripheral read's bus bridge) is added by the
// processor model (emu/cpu.cpp) and the flash accelerator (flash_cache.h).
//
// The board model: every figure the emulator charges, with its source and,
// where the sources leave it uncertain, its range (--cost-spread draws a chip
// within the ranges, or takes the top of every one; cost_spread.h).
//   TRM  = Arm Cortex-M4 Technical Reference Manual (r0p1), 3.3.1, Table 3-1,
//          and its notes on the write buffer and bus interfaces (2.3.x)
//   M3   = Arm Cortex-M3 Technical Reference Manual, 5.5 (exception timing)
//   KA   = Arm knowledge article 103489845, Cortex-M interrupt latency
//   RM   = STM32L4 reference manual (RM0394): 3.3.3 read access latency,
//          3.3.4 instruction and data caches, 2.1 bus matrix, 6.2 clocks
//          (the APB prescalers), 11 DMA controller
//   SPI  = SPI status flags of the reference manuals of the parts with this
//          SPI (RM0394 40.4.9, RM0365): TXE while the FIFO is at most half full
//   DS   = STM32L432KC datasheet, 6.3.7 low-power mode wake-up timings
//   est  = an estimate from the bus structure, to be measured on a board
//
//   what                                          cycles (range)   source
//   data processing, moves, compares, IT, NOP     1                TRM
//   MUL, MLA, MLS, SMULL, UMULL, SMLAL, UMLAL     1                TRM
//   SDIV, UDIV (2 to 12 by the operands)          6 (a middle)     TRM
//   LDR and its byte, halfword, exclusive forms   2                TRM
//     right after a single load or store whose
//     result is not its address: pipelined      1 (N loads N+1)  TRM note b
//   STR and its forms (data phase overlaps)       1                TRM note b
//   LDRD, STRD                                    3                TRM
//   LDM, STM, PUSH, POP (and VFP lists)           1 + N            TRM
//   POP or LDM with PC                            1 + N + P        TRM
//   LDR into PC                                   3 + P            TRM (>= 5)
//   TBB, TBH (the table load included)            4 + P            TRM (>= 6)
//   taken branch (B, BL, BX, BLX, CBZ, CBNZ)      1 + P            TRM
//   P, the refill: 1, +1 when the target is a
//     32-bit instruction at an odd halfword, +1
//     when the target comes from a register or
//     memory (not known in decode)                1..3             TRM note on P
//   WFI                                           1 (then sleep)   TRM
//   exception entry: stacking, then the vector
//     fetch over I-Code (through the cache)       12 (12..14) + fetch  KA, M3
//   tail-chain into the next exception            6 (6..8) + fetch KA, M3
//   exception return (unstacking)                 10 (10..12)      KA, M3
//   wake-up from Sleep                            6 (6..8)         DS
//   flash leaving power-down at a wake-up, when
//     FLASH_ACR.SLEEP_PD is set (the firmware
//     leaves it clear)                            +250 (150..500)  DS, est: a few us
//   peripheral read on AHB (DMA, RCC, flash
//     interface, GPIO)                            +1 (1..2)        RM 2.1, est
//   peripheral read through an APB bridge whose
//     divider is d (RCC CFGR PPRE1, PPRE2 as the
//     firmware sets them; APB1: TIM2, USART2,
//     PWR; APB2: TIM1, SPI1, USART1, SYSCFG):
//     the bridge's own cycles, two APB clocks
//     (setup, access), the wait for the next
//     APB clock edge (0..d-1, from the moment
//     and the phase of the APB clock)             +b + 2d + edge   RM 2.1, 6.2, est
//       b, the bridge                             0 (0..1)         est
//       the APB clock's phase                     0 (any)          est
//   peripheral write                              +0: the write buffer takes it  TRM
//     and drains it over the bus in the time a
//     read of that register takes (as above);
//     the next access that needs the system bus
//     (a peripheral read or write, exception
//     stacking or unstacking) waits until it
//     has drained                                 the rest         TRM, RM 2.1
//     (loads and stores of SRAM by instructions are not seen by the model
//     and do not wait); a DSB waits until it has drained            TRM
//   literal load that has to read the memory the
//     code is fetched from (flash: a data-cache
//     miss; SRAM2 through the code alias): the
//     D-Code read and the fetch share it         +1 (0..1)        TRM, RM 3.3.4, est
//   flash: a 64-bit word not in the cache         + wait states    RM 3.3.3, 3.3.4
//   DMA: TXDMAEN on an idle SPI to its first bit
//     (request, arbitration, SRAM read, APB write
//     into the FIFO, load of the shift register)  8 (6..10)        RM 11, est
//   DMA: a peripheral-to-memory transfer holds the
//     controller's single master port for its
//     peripheral access (as a read above) and
//     the SRAM write; the SPI's first transfer
//     waits for one in progress, whatever the
//     priorities                                  access + 2 (1..3) RM 11.4.3, est
//   SPI: the DMA keeps at most 3 bytes in the
//     32-bit TX FIFO (TXE clears above half)      --               SPI
//
// The ideal model (--cycle-model ideal) keeps the emulator's first figures
// for comparison: LDR always 2, MLA and MLS 2, TBB and TBH 2, every taken
// branch +2, entry 12, tail-chain 6, return 10, and no flash wait states,
// caches, wake-up or bus latency.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "cost_spread.h"
#include "flash_cache.h"
#include "memory_map.h"

namespace emu {

// Which table of costs a run uses (see the table above).
enum class CycleModel { Board, Ideal };

constexpr uint32_t kIdealBranchRefill = 2;
constexpr uint32_t kExceptionEntryCycles = 12;
constexpr uint32_t kTailChainCycles = 6;
constexpr uint32_t kExceptionReturnCycles = 10;
constexpr uint32_t kWakeUpCycles = 6;

// The uncertain figures of the table, nominal first.
constexpr CostRange kExceptionEntryCost{kExceptionEntryCycles, 12, 14};
constexpr CostRange kTailChainCost{kTailChainCycles, 6, 8};
constexpr CostRange kExceptionReturnCost{kExceptionReturnCycles, 10, 12};
constexpr CostRange kWakeUpCost{kWakeUpCycles, 6, 8};
constexpr CostRange kFlashPowerUpCost{250, 150, 500};
constexpr CostRange kAhbAccessCost{1, 1, 2};
constexpr CostRange kApbBridgeCost{0, 0, 1};  // beyond the two APB clocks of the access
constexpr CostRange kLiteralConflictCost{1, 0, 1};
constexpr CostRange kDmaStartCost{8, 6, 10};
constexpr CostRange kDmaPortOverheadCost{2, 1, 3};  // a port transfer beyond its peripheral access
// Where the APB clocks' edges fall against the processor's (0..divider-1,
// taken modulo the divider); the nominal chip has them on the time base's
// multiples of the divider.
constexpr CostRange kApbPhaseCost{0, 0, 15};

// One chip's uncertain figures, as a run takes them (cost_spread.h): drawn
// once, from the ranges above.
struct ChipCosts {
  uint32_t exceptionEntry = kExceptionEntryCost.nominal;
  uint32_t tailChain = kTailChainCost.nominal;
  uint32_t exceptionReturn = kExceptionReturnCost.nominal;
  uint32_t wakeUp = kWakeUpCost.nominal;
  uint32_t flashPowerUp = kFlashPowerUpCost.nominal;
  uint32_t ahbAccess = kAhbAccessCost.nominal;
  uint32_t apbBridge = kApbBridgeCost.nominal;
  uint32_t literalConflict = kLiteralConflictCost.nominal;
  uint32_t dmaStart = kDmaStartCost.nominal;
  uint32_t dmaPortOverhead = kDmaPortOverheadCost.nominal;
  uint32_t apbPhase = kApbPhaseCost.nominal;
  bool apbEdgeWorst = false;  // every APB access waits the longest for its clock's edge

  static ChipCosts draw(CostSpread& spread) {
    ChipCosts c;
    c.exceptionEntry = spread.draw(kExceptionEntryCost);
    c.tailChain = spread.draw(kTailChainCost);
    c.exceptionReturn = spread.draw(kExceptionReturnCost);
    c.wakeUp = spread.draw(kWakeUpCost);
    c.flashPowerUp = spread.draw(kFlashPowerUpCost);
    c.ahbAccess = spread.draw(kAhbAccessCost);
    c.apbBridge = spread.draw(kApbBridgeCost);
    c.literalConflict = spread.draw(kLiteralConflictCost);
    c.dmaStart = spread.draw(kDmaStartCost);
    c.dmaPortOverhead = spread.draw(kDmaPortOverheadCost);
    c.apbPhase = spread.mode() == CostSpread::Mode::Seeded ? spread.draw(kApbPhaseCost) : 0;
    c.apbEdgeWorst = spread.mode() == CostSpread::Mode::Worst;
    return c;
  }

  // An access through an APB bridge whose clock is HCLK / `divider`, made at
  // time-base cycle `t`: the bridge, two APB clocks (setup and access), and
  // the wait for the APB clock's next edge.
  uint32_t apbAccess(uint32_t divider, uint64_t t) const {
    const uint32_t edge =
        apbEdgeWorst ? divider - 1 : static_cast<uint32_t>((divider - (t + apbPhase) % divider) % divider);
    return apbBridge + 2 * divider + edge;
  }
};

// SRAM2: its alias in the code region (fetched over I-Code and D-Code) and
// its place at the top of the SRAM (the addresses are in memory_map.h).
inline bool inSram2(uint32_t addr) { return addr - kSram2CodeBase < kSram2Size || addr - kSram2Base < kSram2Size; }

// Which bus an address is reached through: the core's private bus (SysTick,
// NVIC, SCB: no bridge), AHB1/AHB2 (from 0x40020000: DMA, RCC, flash
// interface, GPIO) or an APB bridge (APB1 below 0x40010000, APB2 above).
enum class BusKind : uint8_t { Core, Ahb, Apb1, Apb2 };
inline BusKind busOf(uint32_t addr) {
  if (addr >= 0xE0000000u) return BusKind::Core;
  if (addr >= 0x40020000u) return BusKind::Ahb;
  return addr >= 0x40010000u ? BusKind::Apb2 : BusKind::Apb1;
}

// The refill P of a taken branch to `target` on the board: 1, one more for a
// 32-bit target instruction that straddles a fetch word, one more when the
// branch took its target from a register or memory.
inline uint32_t branchRefill(uint32_t target, bool targetWide, bool indirect) {
  return 1u + (targetWide && (target & 2u) ? 1u : 0u) + (indirect ? 1u : 0u);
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
  uint8_t sram2Literals = 0;          // literal loads from SRAM2 (code run from there), board model only
  int32_t barrierPrefix = -1;         // cycles before the block's last DSB, or -1; board model only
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
