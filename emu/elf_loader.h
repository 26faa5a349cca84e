// Loading a firmware image: the PT_LOAD segments of a 32-bit little-endian
// ARM ELF file go into the board's flash and RAM as a programmer and the
// reset path would leave them; the symbol table is kept for reports.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace emu {

struct ElfSymbol {
  uint32_t value = 0;  // Thumb functions carry bit 0
  uint32_t size = 0;
  bool function = false;
  int binding = 0;  // 2 global, 1 weak, 0 local: the stronger name of an address wins
};

struct ElfImage {
  std::vector<uint8_t> flash;  // kFlashSize bytes, erased flash reads 0xFF
  std::vector<uint8_t> ram;    // kRamSize bytes: what the segments put there, zero elsewhere
  uint32_t entry = 0;
  std::unordered_map<std::string, ElfSymbol> symbols;
  std::string buildId;  // the GNU build-id note in hex, "" when the image has none

  // nullptr when the image has no such symbol.
  const ElfSymbol* symbol(const std::string& name) const;
  // Name of the function starting at `addr` (bit 0 ignored), or "": the
  // global definition rather than a weak alias of it.
  std::string functionAt(uint32_t addr) const;
};

// The whole file at `path`; false with a one-line reason if it cannot be read.
bool readImageFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
// Loads `path` into `out`. On failure returns false and puts a one-line
// reason into `error` (not an ELF file, not 32-bit little-endian ARM, a
// segment outside flash and RAM, a file shorter than its headers say).
bool loadElf(const std::string& path, ElfImage& out, std::string& error);
// The same for an image already in memory (`name` is used in messages).
bool loadElfBytes(const std::vector<uint8_t>& file, const std::string& name, ElfImage& out, std::string& error);

}  // namespace emu
