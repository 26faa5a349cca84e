// The access paths of the register-block base, included only by the
// source file of each model (which also instantiates the base for it), so
// that the model's readReg and writeReg are seen in line there.
#pragma once

#include "register_block.h"

namespace sim {

template <class Model>
uint32_t RegisterBlock<Model>::read(uint32_t offset, unsigned size) {
  if (!gate_.on()) return 0;
  if (size >= 4) return self().readReg(offset & ~3u, ~0u);
  const unsigned shift = (offset & 3u) * 8;
  const uint32_t lanes = ((1u << (size * 8)) - 1) << shift;
  return (self().readReg(offset & ~3u, lanes) & lanes) >> shift;
}

template <class Model>
void RegisterBlock<Model>::write(uint32_t offset, uint64_t value, unsigned size) {
  if (!gate_.on()) return;
  // A word write goes straight to the model unless a rule's condition holds
  // or it changes a field the model lacks (no test for a plain word): then
  // it takes the full path, out of line, so that this one calls nothing else.
  if (size >= 4) {
    const uint32_t i = offset / 4;
    const Word& w = words_[i];
    if (w.plain || (!(store_[w.whileWord] & w.whileSet) &&
                    !(((static_cast<uint32_t>(value) ^ store_[i]) & w.unmodelledChange) |
                      (static_cast<uint32_t>(value) & w.unmodelledOne)))) {
      self().writeReg(offset & ~3u, value, ~0u);
      return;
    }
  }
  slowWrite(offset, value, size);
}

template <class Model>
void RegisterBlock<Model>::slowWrite(uint32_t offset, uint64_t value, unsigned size) {
  const uint32_t word = offset & ~3u;
  const RegisterRow* r = rowAt(word);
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
  if (r && guarded(word) && !obeyRules(static_cast<uint32_t>(r - info_.registers), value, mask))
    return;
  if (r) noteUnmodelled(word, static_cast<uint32_t>(value), mask);
  self().writeReg(word, value, mask);
}

template <class Model>
void RegisterBlock<Model>::countUnmodelled(uint32_t row, uint32_t value, uint32_t mask) {
  const RegisterRow& r = info_.registers[row];
  const uint32_t old = store_[r.offset / 4];
  for (uint32_t k = 0; k < r.fieldCount; ++k) {
    const Field& f = r.fields[k];
    if (f.modelled != Modelled::No) continue;
    const uint32_t bits = f.mask() & mask;
    const bool changes = f.access == Access::ReadWrite   ? ((value ^ old) & bits) != 0
                         : f.access == Access::WriteOnly ? (value & bits) != 0
                                                         : false;
    if (changes) ++unmodelled_[fieldsOf_[row] + k];
  }
}

template <class Model>
bool RegisterBlock<Model>::obeyRules(uint32_t row, uint64_t& value, uint32_t mask) {
  bool refused = false;
  const uint32_t offset = info_.registers[row].offset;
  for (uint32_t i = rulesOf_[row]; i < rulesOf_[row + 1]; ++i) {
    const WriteRule& rule = rules_[i];
    if (!(store_[rule.whileOffset / 4] & rule.whileSet)) continue;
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

}  // namespace sim
