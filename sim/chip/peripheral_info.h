// What a description of a peripheral holds: where the block is, which
// interrupt lines and clock-enable bit it has, and its register table. The
// descriptions of this chip's blocks are in stm32l432_blocks.h.
#pragma once

#include <cstdint>

namespace sim {

// What a narrow write puts into the byte lanes it does not cover, for the
// models that take whole words: the register's current value, or the bits
// that change nothing (zeros in a trigger or write-one-to-clear register,
// ones in a write-zero-to-clear one).
enum class Lanes : uint8_t { Current, Zeros, Ones };

// One row of a block's register table.
struct RegisterRow {
  const char* name;  // as the firmware's device header names it
  uint32_t offset;
  uint32_t reset;
  uint32_t writable;  // bits a write changes; the rest are read-only (or derived)
  Lanes lanes = Lanes::Current;
  uint32_t clearOnOne = 0;   // writing 1 clears the bit
  uint32_t clearOnZero = 0;  // writing 0 clears the bit
  uint32_t clearOnRead = 0;  // a read clears the bit
};

// A write the chip refuses: the `fixed` bits of the register at `offset`
// keep their value while any `whileSet` bit of the register at `whileOffset`
// is set. fixed = all ones: the register must not be written then, and
// keeps its whole value. The model keeps the register at `whileOffset` in
// the base's storage, where the rule looks.
struct WriteRule {
  uint32_t offset;
  uint32_t fixed;
  uint32_t whileOffset;
  uint32_t whileSet;
};
constexpr uint32_t kWholeRegister = ~0u;

struct IrqLine {
  const char* name;  // the firmware's IRQn name without the suffix
  int number;        // device interrupt number
};

// A clock-enable bit in the RCC: the enable register's offset and the bit.
struct ClockBit {
  uint32_t enableOffset;  // 0: the block has no gate (the core's blocks, RCC itself)
  uint32_t bit;
};

// A bit of a block that is not modelled, known by that block's name: a
// clock-enable bit in the RCC, a freeze bit in the DBGMCU.
struct NamedBit {
  const char* name;
  uint32_t offset;
  unsigned bit;
};

// A DMA request line of the block: the DMA1 channel it is wired to and the
// CSELR value that selects it there.
struct DmaRequestLine {
  const char* name;  // "RX", "TX"
  int channel;
  int request;
};

struct PeripheralInfo {
  const char* name;
  uint32_t base;
  uint32_t size;
  ClockBit clock;
  const IrqLine* irqs;
  uint32_t irqCount;
  const RegisterRow* registers;
  uint32_t registerCount;
  const WriteRule* rules;
  uint32_t ruleCount;
  const DmaRequestLine* dmaLines = nullptr;
  uint32_t dmaLineCount = 0;

  // The interrupt number of the line called `lineName`; -1 when the block has none.
  constexpr int irq(const char* lineName) const {
    for (uint32_t i = 0; i < irqCount; ++i)
      if (same(irqs[i].name, lineName)) return irqs[i].number;
    return -1;
  }
  // The DMA1 channel and request of the line `lineName`; nullptr when the
  // block has none (for run-time use; constants use dmaChannel/dmaRequest).
  const DmaRequestLine* dma(const char* lineName) const {
    for (uint32_t i = 0; i < dmaLineCount; ++i)
      if (same(dmaLines[i].name, lineName)) return &dmaLines[i];
    return nullptr;
  }
  const RegisterRow* reg(const char* regName) const {
    for (uint32_t i = 0; i < registerCount; ++i)
      if (same(registers[i].name, regName)) return &registers[i];
    return nullptr;
  }
  // Constants from the tables; a name not in the table does not compile
  // where a constant is needed. (Searched by index: the sanitizers' checks
  // on pointers are not constant expressions.)
  constexpr int dmaChannel(const char* lineName) const { return dmaLines[dmaIndex(lineName)].channel; }
  constexpr int dmaRequest(const char* lineName) const { return dmaLines[dmaIndex(lineName)].request; }
  constexpr uint32_t addr(const char* regName) const { return base + registers[regIndex(regName)].offset; }
  constexpr uint32_t resetOf(const char* regName) const { return registers[regIndex(regName)].reset; }

 private:
  constexpr uint32_t regIndex(const char* regName) const {
    for (uint32_t i = 0; i < registerCount; ++i)
      if (same(registers[i].name, regName)) return i;
    throw "no such register";
  }
  constexpr uint32_t dmaIndex(const char* lineName) const {
    for (uint32_t i = 0; i < dmaLineCount; ++i)
      if (same(dmaLines[i].name, lineName)) return i;
    throw "no such DMA line";
  }
  static constexpr bool same(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
  }
};

// A block's clock-enable bit as the block tests it: the RCC register word
// itself and the bit's mask, resolved once when the board is wired.
struct ClockGate {
  static constexpr uint32_t kOn = ~0u;
  const uint32_t* word = &kOn;
  uint32_t mask = 1;
  bool on() const { return (*word & mask) != 0; }
};

}  // namespace sim
