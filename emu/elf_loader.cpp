#include "elf_loader.h"

#include <elf.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "memory_map.h"

namespace emu {

namespace {

template <typename T>
bool readAt(const std::vector<uint8_t>& f, uint64_t off, T& out) {
  if (off > f.size() || f.size() - off < sizeof(T)) return false;
  std::memcpy(&out, f.data() + off, sizeof(T));
  return true;
}

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

bool loadSymbols(const std::vector<uint8_t>& f, const Elf32_Ehdr& eh, ElfImage& out) {
  // A stripped image simply has no names for the report.
  if (eh.e_shoff == 0 || eh.e_shnum == 0) return true;
  for (unsigned i = 0; i < eh.e_shnum; ++i) {
    Elf32_Shdr sh;
    if (!readAt(f, uint64_t{eh.e_shoff} + uint64_t{i} * eh.e_shentsize, sh)) return false;
    if (sh.sh_type != SHT_SYMTAB) continue;
    Elf32_Shdr strtab;
    if (sh.sh_link >= eh.e_shnum || !readAt(f, uint64_t{eh.e_shoff} + uint64_t{sh.sh_link} * eh.e_shentsize, strtab))
      return false;
    if (uint64_t{strtab.sh_offset} + strtab.sh_size > f.size()) return false;
    const char* names = reinterpret_cast<const char*>(f.data() + strtab.sh_offset);
    const uint32_t count = sh.sh_entsize ? sh.sh_size / sh.sh_entsize : 0;
    for (uint32_t k = 1; k < count; ++k) {
      Elf32_Sym s;
      if (!readAt(f, uint64_t{sh.sh_offset} + uint64_t{k} * sh.sh_entsize, s)) return false;
      const unsigned type = ELF32_ST_TYPE(s.st_info);
      if (type != STT_FUNC && type != STT_OBJECT && type != STT_NOTYPE) continue;
      if (s.st_name >= strtab.sh_size || s.st_shndx == SHN_UNDEF) continue;
      const char* name = names + s.st_name;
      if (!*name || !memchr(name, 0, strtab.sh_size - s.st_name) || name[0] == '$') continue;
      const unsigned bind = ELF32_ST_BIND(s.st_info);
      ElfSymbol sym{s.st_value, s.st_size, type == STT_FUNC, bind == STB_GLOBAL ? 2 : bind == STB_WEAK ? 1 : 0};
      // A global definition wins over a local one of the same name.
      auto it = out.symbols.find(name);
      if (it == out.symbols.end() || sym.binding > it->second.binding) out.symbols[name] = sym;
    }
  }
  return true;
}

// The GNU build-id note, as the linker's --build-id writes it into a note
// section: an identity of the build, not needed to run the image, so a
// malformed note is no error.
std::string readBuildId(const std::vector<uint8_t>& f, const Elf32_Ehdr& eh) {
  if (eh.e_shoff == 0 || eh.e_shnum == 0) return "";
  for (unsigned i = 0; i < eh.e_shnum; ++i) {
    Elf32_Shdr sh;
    if (!readAt(f, uint64_t{eh.e_shoff} + uint64_t{i} * eh.e_shentsize, sh)) return "";
    if (sh.sh_type != SHT_NOTE) continue;
    const uint64_t end = uint64_t{sh.sh_offset} + sh.sh_size;
    uint64_t at = sh.sh_offset;
    Elf32_Nhdr nh;
    while (end <= f.size() && at + sizeof nh <= end && readAt(f, at, nh)) {
      const uint64_t name = at + sizeof nh;
      const uint64_t desc = name + ((uint64_t{nh.n_namesz} + 3) & ~uint64_t{3});
      const uint64_t next = desc + ((uint64_t{nh.n_descsz} + 3) & ~uint64_t{3});
      if (next > end) break;
      if (nh.n_type == NT_GNU_BUILD_ID && nh.n_namesz == 4 && std::memcmp(f.data() + name, "GNU", 4) == 0 &&
          nh.n_descsz > 0) {
        std::string id;
        char byte[3];
        for (uint32_t k = 0; k < nh.n_descsz; ++k) {
          std::snprintf(byte, sizeof byte, "%02x", f[desc + k]);
          id += byte;
        }
        return id;
      }
      at = next;
    }
  }
  return "";
}

}  // namespace

const ElfSymbol* ElfImage::symbol(const std::string& name) const {
  auto it = symbols.find(name);
  return it == symbols.end() ? nullptr : &it->second;
}

std::string ElfImage::functionAt(uint32_t addr) const {
  const uint32_t a = addr & ~1u;
  std::string best;
  int bestBinding = -1;
  for (const auto& [name, s] : symbols) {
    if (!s.function || (s.value & ~1u) != a) continue;
    // Among names of equal strength the first in alphabetical order, so that
    // reports do not depend on the hash order.
    if (s.binding > bestBinding || (s.binding == bestBinding && name < best)) {
      best = name;
      bestBinding = s.binding;
    }
  }
  return best;
}

bool readImageFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  // stdio rather than a stream: a read error (a folder given as the image)
  // is a result to report, where the stream's buffer would throw.
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  bytes.clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  const bool failed = std::ferror(in) != 0;
  const int savedErrno = errno;
  std::fclose(in);
  if (failed) {
    error = path + ": cannot read: " + std::strerror(savedErrno);
    return false;
  }
  return true;
}

bool loadElf(const std::string& path, ElfImage& out, std::string& error) {
  std::vector<uint8_t> bytes;
  return readImageFile(path, bytes, error) && loadElfBytes(bytes, path, out, error);
}

bool loadElfBytes(const std::vector<uint8_t>& f, const std::string& name, ElfImage& out, std::string& error) {
  out = ElfImage{};
  out.flash.assign(kFlashSize, 0xFF);
  out.ram.assign(kRamSize, 0);
  auto fail = [&](const std::string& why) {
    error = name + ": " + why;
    return false;
  };
  Elf32_Ehdr eh;
  if (f.size() < 4 || std::memcmp(f.data(), ELFMAG, SELFMAG) != 0) return fail("not an ELF file");
  if (!readAt(f, 0, eh)) return fail("truncated ELF header");
  if (eh.e_ident[EI_CLASS] != ELFCLASS32 || eh.e_ident[EI_DATA] != ELFDATA2LSB)
    return fail("not a 32-bit little-endian ELF file");
  if (eh.e_machine != EM_ARM) return fail("not an ARM executable (e_machine " + std::to_string(eh.e_machine) + ")");
  if (eh.e_phnum == 0) return fail("no program headers");
  if (eh.e_phentsize < sizeof(Elf32_Phdr)) return fail("bad program header size");
  // Section headers that overlap (an entry size below a header's) would have
  // one symbol table read once for each of up to 65535 headers.
  if (eh.e_shoff != 0 && eh.e_shnum != 0 && eh.e_shentsize < sizeof(Elf32_Shdr)) return fail("bad section header size");
  out.entry = eh.e_entry;

  for (unsigned i = 0; i < eh.e_phnum; ++i) {
    Elf32_Phdr ph;
    if (!readAt(f, uint64_t{eh.e_phoff} + uint64_t{i} * eh.e_phentsize, ph)) return fail("truncated program headers");
    if (ph.p_type != PT_LOAD || (ph.p_memsz == 0 && ph.p_filesz == 0)) continue;
    if (uint64_t{ph.p_offset} + ph.p_filesz > f.size()) return fail("truncated segment " + std::to_string(i));
    const uint8_t* src = f.data() + ph.p_offset;
    // Contents that live in flash are programmed at their load address; a
    // segment that runs from RAM with its load address in RAM is put there
    // directly (the reset path finds it in place).
    if (inFlash(ph.p_paddr, ph.p_filesz ? ph.p_filesz : 1)) {
      if (!inFlash(ph.p_vaddr, ph.p_memsz) && !inRam(ph.p_vaddr, ph.p_memsz) && !inSram2Code(ph.p_vaddr, ph.p_memsz))
        return fail("segment " + std::to_string(i) + " at " + hex(ph.p_vaddr) + " is outside flash and RAM");
      std::memcpy(out.flash.data() + (ph.p_paddr - kFlashBase), src, ph.p_filesz);
    } else if (inRam(ph.p_paddr, ph.p_memsz) && inRam(ph.p_vaddr, ph.p_memsz)) {
      if (ph.p_filesz > ph.p_memsz) return fail("segment " + std::to_string(i) + " larger in the file than in memory");
      std::memcpy(out.ram.data() + (ph.p_vaddr - kRamBase), src, ph.p_filesz);
    } else {
      return fail("segment " + std::to_string(i) + " at " + hex(ph.p_paddr) + " (" + std::to_string(ph.p_memsz) +
                  " bytes) is outside flash and RAM");
    }
  }
  if (!loadSymbols(f, eh, out)) return fail("truncated symbol table");
  out.buildId = readBuildId(f, eh);
  return true;
}

}  // namespace emu
