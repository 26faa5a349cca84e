// Any file given to the emulator as a firmware image: the loader must refuse
// it with a reason or load it, and never read outside the file or write
// outside the board's memories (ASan watches both).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "elf_loader.h"
#include "memory_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  emu::ElfImage image;
  std::string error;
  if (!emu::loadElfBytes(file, "input", image, error)) {
    if (error.empty()) {
      std::fputs("elf_loader_fuzz: refused without a reason\n", stderr);
      std::abort();
    }
    return 0;
  }
  if (image.flash.size() != emu::kFlashSize || image.ram.size() != emu::kRamSize) {
    std::fprintf(stderr, "elf_loader_fuzz: loaded memories of %zu and %zu bytes\n", image.flash.size(),
                 image.ram.size());
    std::abort();
  }
  // The report's look-ups over whatever names the file brought.
  for (const auto& [name, sym] : image.symbols) {
    if (image.symbol(name) != &sym) std::abort();
    (void)image.functionAt(sym.value);
  }
  (void)image.functionAt(image.entry);
  return 0;
}
