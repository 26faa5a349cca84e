// The catalogue of byte streams that cost the terminal's main loop most:
// form feeds, tabs, pages that fill the screen, and mixes of everything. The
// tests run each on the firmware image at the full line rate; the benchmark
// prints their load. The same bytes on every machine and every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace worst {

struct Stream {
  std::string name;  // an identifier (test names are made from it)
  std::string what;  // one line for people
  std::vector<uint8_t> bytes;
};

// Every stream of the catalogue, each `length` bytes long.
std::vector<Stream> catalogue(size_t length);

// A long random mix of form feeds, tabs, CR LF, printable ASCII and Latin-1
// (and, with `ignoredCodes`, the C0 and C1 codes the terminal ignores).
std::vector<uint8_t> randomMix(size_t length, uint64_t seed, bool ignoredCodes);

}  // namespace worst
