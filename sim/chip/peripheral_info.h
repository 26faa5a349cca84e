// What a description of a peripheral holds: where the block is, which
// interrupt lines and clock-enable bit it has, and its register table. The
// descriptions of this chip's blocks are in stm32l432_blocks.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sim {

// What a narrow write puts into the byte lanes it does not cover, for the
// models that take whole words: the register's current value, or the bits
// that change nothing (zeros in a trigger or write-one-to-clear register,
// ones in a write-zero-to-clear one).
enum class Lanes : uint8_t { Current, Zeros, Ones };

// How software reaches a field, as the SVD's access modes say.
enum class Access : uint8_t {
  ReadWrite,
  ReadOnly,          // a write changes nothing: a status the block sets, a value it derives
  WriteOnly,         // a key or a trigger: the block acts on the write, the field reads as 0
  WriteOneToClear,   // a flag the block sets; writing 1 clears it, 0 leaves it
  WriteZeroToClear,  // a flag the block sets; writing 0 clears it, 1 leaves it
  ReadToClear,       // a flag the block sets; a read returns it and clears it
};

// Whether the model gives the field its behaviour. A field that is not
// modelled keeps what is written to it and does nothing more; a write that
// changes it is counted (Peripheral::unmodelledWrites), so that firmware
// relying on it is seen.
enum class Modelled : bool { No, Yes };

// The field `field` of the register `reg` of the same block, as the
// condition under which another field keeps its value.
struct Condition {
  const char* reg = nullptr;
  const char* field = nullptr;
};

// A named field of a register. Its reset value is the register's reset
// value at its bits.
struct Field {
  const char* name;
  uint8_t lsb;
  uint8_t width;
  Access access = Access::ReadWrite;
  Modelled modelled = Modelled::Yes;
  // Set: the field keeps its value while the condition's field is set (the
  // chip ignores the write). When every field of a register has the same
  // condition, the register must not be written then at all.
  Condition fixedWhile = {};

  constexpr uint32_t mask() const { return (width >= 32 ? ~0u : (1u << width) - 1u) << lsb; }
  // The field's value in a register word.
  constexpr uint32_t of(uint32_t word) const { return (word & mask()) >> lsb; }
};

namespace detail {
constexpr bool sameName(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}
}  // namespace detail

// One row of a block's register table. A row lists its fields, from which
// the masks that the register base applies follow; a row without fields
// gives the masks itself.
struct RegisterRow {
  const char* name = "";  // as the firmware's device header names it
  const Field* fields = nullptr;
  uint32_t fieldCount = 0;
  uint32_t offset = 0;
  uint32_t reset = 0;
  uint32_t writable = 0;     // bits a write changes; the rest are read-only (or derived)
  uint32_t clearOnOne = 0;   // writing 1 clears the bit
  uint32_t clearOnZero = 0;  // writing 0 clears the bit
  uint32_t clearOnRead = 0;  // a read clears the bit
  Lanes lanes = Lanes::Current;

  constexpr RegisterRow() = default;
  // A row that gives its masks (a register not described by fields).
  constexpr RegisterRow(const char* name_, uint32_t offset_, uint32_t reset_, uint32_t writable_,
                        Lanes lanes_ = Lanes::Current, uint32_t clearOnOne_ = 0, uint32_t clearOnZero_ = 0,
                        uint32_t clearOnRead_ = 0)
      : name(name_),
        offset(offset_),
        reset(reset_),
        writable(writable_),
        clearOnOne(clearOnOne_),
        clearOnZero(clearOnZero_),
        clearOnRead(clearOnRead_),
        lanes(lanes_) {}
  // A row described by its fields: each mask is the bits of the fields with
  // that access mode.
  template <std::size_t N>
  constexpr RegisterRow(const char* name_, uint32_t offset_, uint32_t reset_, const Field (&fields_)[N],
                        Lanes lanes_ = Lanes::Current)
      : RegisterRow(name_, offset_, reset_, fields_, static_cast<uint32_t>(N), lanes_) {}
  // The same for fields made by a constexpr function (a table repeated per channel).
  template <std::size_t N>
  constexpr RegisterRow(const char* name_, uint32_t offset_, uint32_t reset_, const std::array<Field, N>& fields_,
                        Lanes lanes_ = Lanes::Current)
      : RegisterRow(name_, offset_, reset_, fields_.data(), static_cast<uint32_t>(N), lanes_) {}
  constexpr RegisterRow(const char* name_, uint32_t offset_, uint32_t reset_, const Field* fields_, uint32_t count_,
                        Lanes lanes_ = Lanes::Current)
      : name(name_), fields(fields_), fieldCount(count_), offset(offset_), reset(reset_), lanes(lanes_) {
    for (uint32_t i = 0; i < count_; ++i) {
      const Field& f = fields_[i];
      if (f.access == Access::ReadWrite) writable |= f.mask();
      if (f.access == Access::WriteOneToClear) clearOnOne |= f.mask();
      if (f.access == Access::WriteZeroToClear) clearOnZero |= f.mask();
      if (f.access == Access::ReadToClear) clearOnRead |= f.mask();
    }
  }

  // The bits of all its fields.
  constexpr uint32_t bits() const {
    uint32_t m = 0;
    for (uint32_t i = 0; i < fieldCount; ++i) m |= fields[i].mask();
    return m;
  }

  // Bits of the fields not modelled whose change a write makes visible:
  // stored fields that take the written value, and triggers written 1.
  constexpr uint32_t unmodelled() const {
    uint32_t m = 0;
    for (uint32_t i = 0; i < fieldCount; ++i)
      if (fields[i].modelled == Modelled::No &&
          (fields[i].access == Access::ReadWrite || fields[i].access == Access::WriteOnly))
        m |= fields[i].mask();
    return m;
  }
  // The field called `fieldName`; a name not in the row does not compile
  // where a constant is needed.
  constexpr const Field& field(const char* fieldName) const { return fields[fieldIndex(fieldName)]; }
  constexpr bool hasField(const char* fieldName) const {
    for (uint32_t i = 0; i < fieldCount; ++i)
      if (detail::sameName(fields[i].name, fieldName)) return true;
    return false;
  }

 private:
  constexpr uint32_t fieldIndex(const char* fieldName) const {
    for (uint32_t i = 0; i < fieldCount; ++i)
      if (detail::sameName(fields[i].name, fieldName)) return i;
    throw "no such field";
  }
};

// A write the chip refuses: the `fixed` bits of the register at `offset`
// keep their value while any `whileSet` bit of the register at `whileOffset`
// is set. fixed = all ones: the register must not be written then, and
// keeps its whole value. The model keeps the register at `whileOffset` in
// the base's storage, where the rule looks. A table described by fields
// derives its rules from the fields' conditions (rulesOf below).
struct WriteRule {
  uint32_t offset;
  uint32_t fixed;
  uint32_t whileOffset;
  uint32_t whileSet;
};
constexpr uint32_t kWholeRegister = ~0u;

namespace detail {
// The rule of `row` under the condition of its field `f`: the bits of every
// field with that condition, or the whole register when all have it.
constexpr WriteRule ruleFor(const RegisterRow* rows, uint32_t count, const RegisterRow& row, const Field& f) {
  WriteRule rule{row.offset, 0, 0, 0};
  bool whole = true;
  for (uint32_t i = 0; i < row.fieldCount; ++i) {
    const Field& g = row.fields[i];
    if (g.fixedWhile.reg && sameName(g.fixedWhile.reg, f.fixedWhile.reg) &&
        sameName(g.fixedWhile.field, f.fixedWhile.field))
      rule.fixed |= g.mask();
    else
      whole = false;
  }
  if (whole) rule.fixed = kWholeRegister;
  for (uint32_t i = 0; i < count; ++i)
    if (sameName(rows[i].name, f.fixedWhile.reg)) {
      rule.whileOffset = rows[i].offset;
      rule.whileSet = rows[i].field(f.fixedWhile.field).mask();
      return rule;
    }
  throw "condition names no register of the block";
}
// Whether field `k` of `row` is the first with its condition (one rule each).
constexpr bool firstOfItsCondition(const RegisterRow& row, uint32_t k) {
  const Condition& c = row.fields[k].fixedWhile;
  if (!c.reg) return false;
  for (uint32_t i = 0; i < k; ++i) {
    const Condition& d = row.fields[i].fixedWhile;
    if (d.reg && sameName(d.reg, c.reg) && sameName(d.field, c.field)) return false;
  }
  return true;
}
}  // namespace detail

// The write rules that the fields of a table carry, one per register and
// condition, in table order: rulesOf<ruleCount(rows, n)>(rows, n).
constexpr uint32_t ruleCount(const RegisterRow* rows, uint32_t count) {
  uint32_t n = 0;
  for (uint32_t r = 0; r < count; ++r)
    for (uint32_t k = 0; k < rows[r].fieldCount; ++k) n += detail::firstOfItsCondition(rows[r], k) ? 1 : 0;
  return n;
}
template <uint32_t N>
constexpr std::array<WriteRule, N> rulesOf(const RegisterRow* rows, uint32_t count) {
  std::array<WriteRule, N> out{};
  uint32_t n = 0;
  for (uint32_t r = 0; r < count; ++r)
    for (uint32_t k = 0; k < rows[r].fieldCount; ++k)
      if (detail::firstOfItsCondition(rows[r], k)) out[n++] = detail::ruleFor(rows, count, rows[r], rows[r].fields[k]);
  return out;
}

struct IrqLine {
  const char* name;  // the firmware's IRQn name without the suffix
  int number;        // device interrupt number
};

// A clock-enable bit in the RCC: the enable register's offset and the bit.
struct ClockBit {
  uint32_t enableOffset;  // 0: the block has no gate (the core's blocks, RCC itself)
  uint32_t bit;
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
  constexpr uint32_t offsetOf(const char* regName) const { return registers[regIndex(regName)].offset; }
  constexpr bool has(const char* regName) const {
    for (uint32_t i = 0; i < registerCount; ++i)
      if (same(registers[i].name, regName)) return true;
    return false;
  }
  // The table row of register `regName`.
  constexpr const RegisterRow& row(const char* regName) const { return registers[regIndex(regName)]; }
  // The field `fieldName` of register `regName`, and its bits.
  constexpr const Field& field(const char* regName, const char* fieldName) const {
    return registers[regIndex(regName)].field(fieldName);
  }
  constexpr uint32_t bits(const char* regName, const char* fieldName) const {
    return field(regName, fieldName).mask();
  }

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
  static constexpr bool same(const char* a, const char* b) { return detail::sameName(a, b); }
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
