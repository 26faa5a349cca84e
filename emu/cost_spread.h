// Costs of the chip that its documents give only within a range, and how a
// run picks them: the nominal figures (the default), a chip drawn at random
// within the ranges (from a seed: the same seed, the same run), or the top
// of every range (the pessimistic chip). A chip is synchronous logic: a cost
// is drawn once per run, like one board's unknowns, not per occurrence; what
// does vary from one occurrence to the next on a chip (the phase of a slower
// bus clock, what the caches hold) is worked out from the moment, or drawn
// per event (flushHere). The ranges are in the cost table (cost_model.h).
#pragma once

#include <cstdint>

namespace emu {

struct CostRange {
  uint32_t nominal = 0;
  uint32_t low = 0;
  uint32_t high = 0;
};

class CostSpread {
 public:
  enum class Mode { Nominal, Seeded, Worst };

  CostSpread() = default;
  static CostSpread seeded(uint64_t seed) {
    CostSpread s;
    s.mode_ = Mode::Seeded;
    s.state_ = seed;
    return s;
  }
  static CostSpread worst() {
    CostSpread s;
    s.mode_ = Mode::Worst;
    return s;
  }

  Mode mode() const { return mode_; }
  bool nominal() const { return mode_ == Mode::Nominal; }

  // A figure of the chip within its range.
  uint32_t draw(const CostRange& r) {
    switch (mode_) {
      case Mode::Nominal:
        return r.nominal;
      case Mode::Worst:
        return r.high;
      case Mode::Seeded:
        break;
    }
    const uint32_t span = r.high - r.low + 1;
    return span <= 1 ? r.low : r.low + static_cast<uint32_t>(next() % span);
  }

  // Whether the flash caches are flushed at this event (an exception entry):
  // never on the nominal chip, at one event in kFlushOneIn with a seed, at
  // every one on the pessimistic chip. A flush stands for whatever else
  // evicts the handlers' lines on a real board (a longer thread path, a
  // debugger, code that grew).
  static constexpr uint32_t kFlushOneIn = 16;
  bool flushHere() {
    if (mode_ == Mode::Worst) return true;
    return mode_ == Mode::Seeded && next() % kFlushOneIn == 0;
  }

 private:
  // splitmix64: small, fast, and every seed (0 too) gives a good sequence.
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  Mode mode_ = Mode::Nominal;
  uint64_t state_ = 0;
};

}  // namespace emu
