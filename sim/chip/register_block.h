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
      const RegisterRow& r = info.registers[i];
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
    // The counts of writes to fields the model lacks, by table row and
    // field: unmodelled_[fieldsOf_[row] + k] for field k of the row.
    fieldsOf_.assign(info.registerCount + 1, 0);
    for (uint32_t row = 0; row < info.registerCount; ++row)
      fieldsOf_[row + 1] = fieldsOf_[row] + info.registers[row].fieldCount;
    unmodelled_.assign(fieldsOf_.back(), 0);
    // What the access paths test, by word offset: the row's masks, and the
    // bits of fields the model lacks that a write can change (stored ones
    // by a new value, triggers by a 1).
    words_.assign(info.size / 4, Word{});
    for (uint32_t row = 0; row < info.registerCount; ++row) {
      const RegisterRow& r = info.registers[row];
      Word& w = words_[r.offset / 4];
      w.writable = r.writable;
      w.clearOnOne = r.clearOnOne;
      w.clearOnZero = r.clearOnZero;
      w.clearOnRead = r.clearOnRead;
      for (uint32_t k = 0; k < r.fieldCount; ++k) {
        const Field& f = r.fields[k];
        if (f.modelled != Modelled::No) continue;
        if (f.access == Access::ReadWrite) w.unmodelledChange |= f.mask();
        if (f.access == Access::WriteOnly) w.unmodelledOne |= f.mask();
      }
    }
    // Where the conditions of a word's rules are: one test when they all
    // look at the same register; the extra last word of the storage (all
    // ones) when they do not, so that every write of it takes the full
    // path. Words without rules test nothing (no bits of word 0).
    if (!rules_.empty()) store_.push_back(~0u);
    const uint32_t always = static_cast<uint32_t>(store_.size() - 1);
    for (const WriteRule& rule : rules_) {
      Word& w = words_[rule.offset / 4];
      if (w.whileSet == 0) w.whileWord = rule.whileOffset / 4;
      if (w.whileWord != rule.whileOffset / 4) w.whileWord = always, w.whileSet = ~0u;
      w.whileSet |= rule.whileSet;
    }
    for (Word& w : words_) w.plain = w.whileSet == 0 && w.unmodelledChange == 0 && w.unmodelledOne == 0;
    refused_.assign(info.registerCount, 0);
  }

  const PeripheralInfo& info() const { return info_; }

  // The clock-enable bit where the RCC keeps it (resolved by the board
  // when it wires the block). Until then the block's clock counts as on.
  void setClockGate(ClockGate gate) { gate_ = gate; }
  bool clockOn() const { return gate_.on(); }

  // While the clock is off the block reads as zero and ignores writes.
  // (Defined in register_block_impl.h, which only the model's own source
  // includes: there the model's register paths are seen in line.)
  uint32_t read(uint32_t offset, unsigned size) final;
  void write(uint32_t offset, uint64_t value, unsigned size) final;

  // Writes the chip refuses (a field fixed while the block is enabled, a
  // register that must not be written then), by register.
  std::vector<RefusedWrites> refusedWrites() const override {
    std::vector<RefusedWrites> out;
    for (uint32_t i = 0; i < info_.registerCount; ++i)
      if (refused_[i]) out.push_back({info_.registers[i].name, refused_[i]});
    return out;
  }

  // Writes that changed a field the model does not implement, by register
  // and field, in table order.
  std::vector<UnmodelledWrites> unmodelledWrites() const override {
    std::vector<UnmodelledWrites> out;
    for (uint32_t i = 0; i < info_.registerCount; ++i) {
      const RegisterRow& r = info_.registers[i];
      for (uint32_t k = 0; k < r.fieldCount; ++k)
        if (const uint64_t n = unmodelled_[fieldsOf_[i] + k]) out.push_back({r.name, r.fields[k].name, n});
    }
    return out;
  }

 protected:
  // Plain storage, indexed by offset (reset values from the table).
  uint32_t& reg(uint32_t offset) { return store_[offset / 4]; }
  const uint32_t& reg(uint32_t offset) const { return store_[offset / 4]; }
  // The table row of the register at `offset`, or nullptr for a reserved word.
  const RegisterRow* rowAt(uint32_t offset) const {
    const uint16_t s = offset / 4 < slot_.size() ? slot_[offset / 4] : 0;
    return s ? &info_.registers[s - 1] : nullptr;
  }
  // A register read as storage: reserved words read as zero; the
  // read-to-clear bits clear.
  uint32_t fetch(uint32_t offset) {
    uint32_t& v = store_[offset / 4];
    const uint32_t old = v;
    v = old & ~words_[offset / 4].clearOnRead;
    return old;
  }
  // A register written as storage: the writable bits of the lanes take the
  // value, a 1 in a clear-on-one bit clears it, a 0 in a clear-on-zero bit
  // clears it. Returns the new value (0 for a reserved word, which has no
  // bits to write).
  uint32_t store(uint32_t offset, uint32_t value, uint32_t mask) {
    const Word& m = words_[offset / 4];
    uint32_t& v = store_[offset / 4];
    const uint32_t w = mask & m.writable;
    v = (v & ~w) | (value & w);
    v &= ~(value & mask & m.clearOnOne);
    v &= ~(~value & mask & m.clearOnZero);
    return v;
  }

 private:
  Model& self() { return static_cast<Model&>(*this); }

  __attribute__((noinline)) void slowWrite(uint32_t offset, uint64_t value, unsigned size);
  // Applies the write rules of table row `row`: a field fixed while its
  // condition holds keeps its value; a register that must not be written
  // then keeps all of it (false: the write does not reach the model).
  bool obeyRules(uint32_t row, uint64_t& value, uint32_t mask);
  // Counts the fields of table row `row` that the model lacks and that the
  // write of `value` to the lanes `mask` changes. Such a field is kept in
  // the base's storage, which holds its value before the write.
  __attribute__((noinline)) void countUnmodelled(uint32_t row, uint32_t value, uint32_t mask);
  // A write (of the lanes `mask`) that changes a field the model lacks:
  // one test of the old value against the new, counting only when it does.
  void noteUnmodelled(uint32_t word, uint32_t value, uint32_t mask = ~0u) {
    const Word& w = words_[word / 4];
    if ((((value ^ store_[word / 4]) & w.unmodelledChange) | (value & w.unmodelledOne)) & mask)
      countUnmodelled(static_cast<uint32_t>(rowAt(word) - info_.registers), value, mask);
  }

  const PeripheralInfo& info_;
  ClockGate gate_;
  std::vector<uint32_t> store_;
  std::vector<uint16_t> slot_;     // by offset / 4: 1 + index into the table, 0 for a reserved word
  std::vector<WriteRule> rules_;   // grouped by register
  std::vector<uint16_t> rulesOf_;  // by table index: where its rules start in rules_
  // What the access paths need of a word, in one place (all zeros for a
  // reserved word).
  struct Word {
    uint32_t writable = 0;
    uint32_t clearOnOne = 0;
    uint32_t clearOnZero = 0;
    uint32_t clearOnRead = 0;
    uint32_t unmodelledChange = 0;  // bits of stored fields the model lacks
    uint32_t unmodelledOne = 0;     // bits of triggers the model lacks
    // A rule of the word may refuse a write while these bits of
    // store_[whileWord] are set.
    uint32_t whileWord = 0;
    uint32_t whileSet = 0;
    // No rule and no field the model lacks: a word write goes straight to
    // the model.
    bool plain = true;
  };
  std::vector<Word> words_;  // by offset / 4
  // A rule of the register at `word` may refuse the write now.
  bool guarded(uint32_t word) const {
    const Word& w = words_[word / 4];
    return (store_[w.whileWord] & w.whileSet) != 0;
  }
  std::vector<uint64_t> refused_;  // by table index
  std::vector<uint32_t> fieldsOf_;     // by table index: where its fields' counts start in unmodelled_
  std::vector<uint64_t> unmodelled_;   // by field
};

}  // namespace sim
