/*
 * Builds deterministic byte streams, each exactly the requested length. Most entries pass a lambda
 * to repeat, which appends whole units until the length is reached and cuts the excess; the mixed
 * stream comes from randomMix. Each random stream owns its generator with a fixed seed, so adding
 * or reordering entries leaves the others' bytes alone, and a longer request only extends a
 * shorter one.
 */
#include "worst_cases.h"

namespace worst {

namespace {

constexpr int kCols = 78, kRows = 60;
constexpr uint8_t kFF = 0x0C, kHT = 0x09, kCR = 0x0D, kLF = 0x0A;

// xorshift64*.
class Random {
 public:
  // The seed must not be zero: shifts and XORs keep a zero state at zero, and below would then
  // return 0 each time.
  explicit Random(uint64_t seed) : s_(seed) {}
  uint32_t below(uint32_t n) {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    // Takes the high half of the product, then reduces it to 0..n-1; n must not be zero.
    return static_cast<uint32_t>(((s_ * 0x2545F4914F6CDD1Dull) >> 32) % n);
  }
  uint8_t printable() { return static_cast<uint8_t>(0x21 + below(0x7F - 0x21)); }
  uint8_t latin1() { return static_cast<uint8_t>(0xA1 + below(0x100 - 0xA1)); }

 private:
  uint64_t s_;
};

// Repeats `unit` (made afresh each time) until `length` bytes.
template <typename Unit>
std::vector<uint8_t> repeat(size_t length, Unit unit) {
  std::vector<uint8_t> out;
  // Room for the last unit's overshoot without reallocating: the longest, a full page, is 78 * 60
  // + 1 = 4681 bytes.
  out.reserve(length + 8192);
  while (out.size() < length) unit(out);
  // The cut can fall inside a unit, even between a CR and its LF.
  out.resize(length);
  return out;
}

}  // namespace

std::vector<uint8_t> randomMix(size_t length, uint64_t seed, bool ignoredCodes) {
  Random rnd(seed);
  std::vector<uint8_t> out;
  // One spare byte, as a CR LF pair may overshoot the length by one.
  out.reserve(length + 1);
  while (out.size() < length) {
    // Out of 1000: 20 form feeds, 80 tabs, 60 CR LF pairs, 200 Latin-1 and the rest printable,
    // less 15 when ignoredCodes is set.
    const uint32_t pick = rnd.below(1000);
    if (pick < 20) {
      out.push_back(kFF);
    } else if (pick < 100) {
      out.push_back(kHT);
    } else if (pick < 160) {
      out.push_back(kCR);
      out.push_back(kLF);
    } else if (pick < 360) {
      out.push_back(rnd.latin1());
    } else if (ignoredCodes && pick < 375) {
      const uint8_t c = static_cast<uint8_t>(rnd.below(2) ? 0x80 + rnd.below(32) : rnd.below(32));
      // Codes that other branches emit on purpose become NUL, so this branch does not shift their
      // shares.
      out.push_back(c == kHT || c == kLF || c == kFF || c == kCR ? 0x00 : c);
    } else {
      out.push_back(rnd.printable());
    }
  }
  out.resize(length);
  return out;
}

std::vector<Stream> catalogue(size_t length) {
  std::vector<Stream> all;
  all.push_back({"FormFeedsOnly", "form feeds only", std::vector<uint8_t>(length, kFF)});
  all.push_back({"TabsOnly", "tabs only", std::vector<uint8_t>(length, kHT)});
  all.push_back({"TabAndLetterAlternating", "tab and letter alternating", repeat(length, [n = 0](auto& out) mutable {
                   out.push_back(kHT);
                   out.push_back(static_cast<uint8_t>('a' + n++ % 26));
                 })});
  // Each row reached as far as a few tabs take it, so that the clears of a
  // page find bands drawn to every width, then a form feed.
  all.push_back({"EveryRowTouchedThenFormFeed", "every row touched, then a form feed, repeated",
                 repeat(length, [rnd = Random(11)](auto& out) mutable {
                   for (int row = 0; row < kRows; ++row) {
                     for (uint32_t t = rnd.below(20); t > 0; --t) out.push_back(kHT);
                     out.push_back(rnd.printable());
                     out.push_back(kCR);
                   }
                   out.push_back(kFF);
                 })});
  all.push_back({"FormFeedsBetweenShortPages", "form feeds between short pages of random length",
                 repeat(length, [rnd = Random(12)](auto& out) mutable {
                   // Zero lines are possible, which puts form feeds back to back.
                   for (uint32_t lines = rnd.below(12); lines > 0; --lines) {
                     for (uint32_t n = rnd.below(kCols + 1); n > 0; --n) out.push_back(rnd.printable());
                     out.push_back(kCR);
                     out.push_back(kLF);
                   }
                   out.push_back(kFF);
                 })});
  // 78 x 60 glyphs end where they began: the form feed clears a full screen.
  all.push_back({"FullPageThenFormFeed", "a full page, then a form feed, repeated",
                 repeat(length, [rnd = Random(13)](auto& out) mutable {
                   for (int i = 0; i < kCols * kRows; ++i) out.push_back(rnd.below(4) ? rnd.printable() : rnd.latin1());
                   out.push_back(kFF);
                 })});
  all.push_back({"TabIndentedLinesThatWrap", "tab-indented lines that wrap",
                 repeat(length, [rnd = Random(14)](auto& out) mutable {
                   for (uint32_t t = 1 + rnd.below(6); t > 0; --t) out.push_back(kHT);
                   // 40 to 159 glyphs: above 78 they exceed a row even without the tabs.
                   for (uint32_t n = 40 + rnd.below(120); n > 0; --n) out.push_back(rnd.printable());
                   out.push_back(kCR);
                   out.push_back(kLF);
                 })});
  all.push_back({"LongRandomMix", "a long random mix of form feeds, tabs, CR LF, ASCII and Latin-1",
                 randomMix(length, 0x5EED5EED2019ull, false)});
  return all;
}

}  // namespace worst
