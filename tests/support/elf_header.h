// The header of a 32-bit little-endian ARM executable, for the ELF files the
// loader tests build byte by byte: program headers right after it, no
// section headers; a test sets the counts and offsets it adds.
#pragma once

#include <elf.h>

#include <cstdint>
#include <cstring>

namespace elfimage {

inline Elf32_Ehdr armExecutableHeader(uint32_t entry) {
  Elf32_Ehdr eh{};
  std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = ELFCLASS32;
  eh.e_ident[EI_DATA] = ELFDATA2LSB;
  eh.e_ident[EI_VERSION] = EV_CURRENT;
  eh.e_type = ET_EXEC;
  eh.e_machine = EM_ARM;
  eh.e_version = EV_CURRENT;
  eh.e_entry = entry;
  eh.e_phoff = sizeof(Elf32_Ehdr);
  eh.e_ehsize = sizeof(Elf32_Ehdr);
  eh.e_phentsize = sizeof(Elf32_Phdr);
  return eh;
}

}  // namespace elfimage
