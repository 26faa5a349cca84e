// The register side of a peripheral model, shared by every block: the
// storage with its reset values, the bits software can write, the
// write-one-to-clear and read-to-clear fields, byte and halfword access,
// the clock gate, and the fields that are fixed while the block (or a
// channel of it) is enabled. A model built on it keeps only its behaviour:
// what a write to a control register starts, what a read of a live register
// (a counter, a status word) works out.
//
// The model (Model, the derived class) provides
//   uint32_t readReg(uint32_t offset, uint32_t lanes);
//   void writeReg(uint32_t offset, uint64_t value, uint32_t mask);
// for word-aligned offsets. `lanes` and `mask` cover the byte lanes read or
// written (all ones for a word): a data register packs frames by them, a
// flag that a read clears clears only when its lane is read. Models that set kWholeWordWrites receive the whole new word: the
// lanes a narrow write leaves are filled as the register's table row says
// (its current value, or the zeros/ones that change nothing in a trigger or
// clear-on-write register). The others receive the written lanes only and
// merge them with mask themselves (store() does it for plain storage).
#pragma once

#include <cstdint>
#include <vector>

#include "peripheral.h"
#include "peripheral_info.h"

namespace sim {

template <class Model>
class RegisterBlock : public Peripheral {
 public:
  static constexpr bool kWholeWordWrites = false;

  explicit RegisterBlock(const PeripheralInfo& info)
      : Peripheral(info.name, info.base, info.size), info_(info), store_(info.size / 4, 0), slot_(info.size / 4, 0) {
    for (uint32_t i = 0; i < info.registerCount; ++i) {
      const RegisterSpec& r = info.registers[i];
      store_[r.offset / 4] = r.reset;
      slot_[r.offset / 4] = static_cast<uint16_t>(i + 1);
    }
    // The rules grouped by register: rulesOf_[i] .. rulesOf_[i + 1] index
    // rules_ for table row i.
    rulesOf_.assign(info.registerCount + 1, 0);
    for (uint32_t row = 0; row < info.registerCount; ++row) {
      for (uint32_t i = 0; i < info.ruleCount; ++i)
        if (info.rules[i].offset == info.registers[row].offset) rules_.push_back(info.rules[i]);
      rulesOf_[row + 1] = static_cast<uint16_t>(rules_.size());
    }
    refused_.assign(info.registerCount, 0);
  }

  const PeripheralInfo& info() const { return info_; }

  // The clock-enable bit where the RCC keeps it (resolved by the board
  // when it wires the block). Until then the block's clock counts as on.
  void setClockGate(ClockGate gate) { gate_ = gate; }
  bool clockOn() const { return gate_.on(); }

  // While the clock is off the block reads as zero and ignores writes.
  uint32_t read(uint32_t offset, unsigned size) final {
    if (!gate_.on()) return 0;
    if (size >= 4) return self().readReg(offset & ~3u, ~0u);
    const unsigned shift = (offset & 3u) * 8;
    const uint32_t lanes = ((1u << (size * 8)) - 1) << shift;
    return (self().readReg(offset & ~3u, lanes) & lanes) >> shift;
  }

  void write(uint32_t offset, uint64_t value, unsigned size) final {
    if (!gate_.on()) return;
    if (size >= 4 && rules_.empty()) {
      self().writeReg(offset & ~3u, value, ~0u);
      return;
    }
    slowWrite(offset, value, size);
  }

  // Writes the chip refuses (a field fixed while the block is enabled, a
  // register that must not be written then), by register.
  std::vector<RefusedWrites> refusedWrites() const override {
    std::vector<RefusedWrites> out;
    for (uint32_t i = 0; i < info_.registerCount; ++i)
      if (refused_[i]) out.push_back({info_.registers[i].name, refused_[i]});
    return out;
  }

 protected:
  // Plain storage, indexed by offset (reset values from the table).
  uint32_t& reg(uint32_t offset) { return store_[offset / 4]; }
  const uint32_t& reg(uint32_t offset) const { return store_[offset / 4]; }
  // The table row of the register at `offset`, or nullptr for a reserved word.
  const RegisterSpec* spec(uint32_t offset) const {
    const uint16_t s = offset / 4 < slot_.size() ? slot_[offset / 4] : 0;
    return s ? &info_.registers[s - 1] : nullptr;
  }
  // A register read as storage: reserved words read as zero; the
  // read-to-clear bits clear.
  uint32_t fetch(uint32_t offset) {
    const RegisterSpec* r = spec(offset);
    if (!r) return 0;
    const uint32_t v = store_[offset / 4];
    store_[offset / 4] = v & ~r->clearOnRead;
    return v;
  }
  // A register written as storage: the writable bits of the lanes take the
  // value, a 1 in a clear-on-one bit clears it, a 0 in a clear-on-zero bit
  // clears it. Returns the new value (0 for a reserved word).
  uint32_t store(uint32_t offset, uint32_t value, uint32_t mask) {
    const RegisterSpec* r = spec(offset);
    if (!r) return 0;
    uint32_t& v = store_[offset / 4];
    const uint32_t w = mask & r->writable;
    v = (v & ~w) | (value & w);
    v &= ~(value & mask & r->clearOnOne);
    v &= ~(~value & mask & r->clearOnZero);
    return v;
  }
  // Counts a write the block refused at `offset`, for the report.
  void refuse(uint32_t offset) {
    if (const RegisterSpec* r = spec(offset)) ++refused_[r - info_.registers];
  }

 private:
  Model& self() { return static_cast<Model&>(*this); }

  __attribute__((noinline)) void slowWrite(uint32_t offset, uint64_t value, unsigned size) {
    const uint32_t word = offset & ~3u;
    const RegisterSpec* r = spec(word);
    uint32_t mask = ~0u;
    if (size < 4) {
      const unsigned shift = (offset & 3u) * 8;
      mask = ((1u << (size * 8)) - 1) << shift;
      const uint32_t lanes = static_cast<uint32_t>(value << shift) & mask;
      value = lanes;
      if (Model::kWholeWordWrites) {
        const Lanes fill = r ? r->lanes : Lanes::Current;
        const uint32_t rest = fill == Lanes::Zeros ? 0u : fill == Lanes::Ones ? ~0u : self().readReg(word, ~0u);
        value = (rest & ~mask) | lanes;
      }
    }
    if (r && !rules_.empty() && !obeyRules(static_cast<uint32_t>(r - info_.registers), value, mask)) return;
    self().writeReg(word, value, mask);
  }

  // Applies the write rules of table row `row`: a field fixed while its
  // condition holds keeps its value; a register that must not be written
  // then keeps all of it (false: the write does not reach the model).
  bool obeyRules(uint32_t row, uint64_t& value, uint32_t mask) {
    bool refused = false;
    const uint32_t offset = info_.registers[row].offset;
    for (uint32_t i = rulesOf_[row]; i < rulesOf_[row + 1]; ++i) {
      const WriteRule& rule = rules_[i];
      if (!(self().readReg(rule.whileOffset, ~0u) & rule.whileSet)) continue;
      if (rule.fixed == kWholeRegister) {
        ++refused_[row];
        return false;
      }
      const uint32_t old = self().readReg(offset, ~0u);
      const uint32_t fixed = rule.fixed & mask;
      if ((static_cast<uint32_t>(value) ^ old) & fixed) {
        refused = true;
        value = (value & ~uint64_t{fixed}) | (old & fixed);
      }
    }
    if (refused) ++refused_[row];
    return true;
  }

  const PeripheralInfo& info_;
  ClockGate gate_;
  std::vector<uint32_t> store_;
  std::vector<uint16_t> slot_;    // by offset / 4: 1 + index into the table, 0 for a reserved word
  std::vector<WriteRule> rules_;   // grouped by register
  std::vector<uint16_t> rulesOf_;  // by table index: where its rules start in rules_
  std::vector<uint64_t> refused_;  // by table index
};

}  // namespace sim
