// The ELF loader on images made here: inputs the fuzzer found, and the
// build identity note. A header whose section header entry size is 0 makes
// all of its (up to 65535) section headers the same one; when that one is
// the symbol table, the loader read the whole table once per header, over a
// second for a file of under a kilobyte.
#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <string>
#include <vector>

#include "elf_header.h"
#include "elf_loader.h"

namespace {

// A flash image of one word with a symbol table: header, one PT_LOAD
// program header, the word, the string and symbol tables, and three section
// headers (null, .symtab, .strtab).
std::vector<uint8_t> imageWithSymbols(uint16_t shentsize, uint16_t shnum) {
  constexpr uint32_t kPhoff = sizeof(Elf32_Ehdr), kCode = kPhoff + sizeof(Elf32_Phdr);
  constexpr uint32_t kStrtab = kCode + 4;
  static const char names[] = "\0Reset_Handler";
  constexpr uint32_t kSymtab = kStrtab + 16;
  constexpr uint32_t kShoff = kSymtab + 2 * sizeof(Elf32_Sym);
  std::vector<uint8_t> f(kShoff + 3 * sizeof(Elf32_Shdr), 0);

  Elf32_Ehdr eh = elfimage::armExecutableHeader(0x08000001u);
  eh.e_shoff = kShoff;
  eh.e_phnum = 1;
  eh.e_shentsize = shentsize;
  eh.e_shnum = shnum;
  std::memcpy(f.data(), &eh, sizeof eh);

  Elf32_Phdr ph{};
  ph.p_type = PT_LOAD;
  ph.p_offset = kCode;
  ph.p_vaddr = ph.p_paddr = 0x08000000u;
  ph.p_filesz = ph.p_memsz = 4;
  std::memcpy(f.data() + kPhoff, &ph, sizeof ph);
  const uint8_t code[4] = {0xFE, 0xE7, 0x00, 0xBF};  // b . ; nop
  std::memcpy(f.data() + kCode, code, sizeof code);
  std::memcpy(f.data() + kStrtab, names, sizeof names);

  Elf32_Sym sym{};
  sym.st_name = 1;
  sym.st_value = 0x08000001u;
  sym.st_size = 4;
  sym.st_info = ELF32_ST_INFO(STB_GLOBAL, STT_FUNC);
  sym.st_shndx = 1;
  std::memcpy(f.data() + kSymtab + sizeof(Elf32_Sym), &sym, sizeof sym);

  Elf32_Shdr symtab{};
  symtab.sh_type = SHT_SYMTAB;
  symtab.sh_offset = kSymtab;
  symtab.sh_size = 2 * sizeof(Elf32_Sym);
  symtab.sh_link = 2;
  symtab.sh_entsize = sizeof(Elf32_Sym);
  Elf32_Shdr strtab{};
  strtab.sh_type = SHT_STRTAB;
  strtab.sh_offset = kStrtab;
  strtab.sh_size = sizeof names;
  // With an entry size of 0 every header is the first one: put the symbol
  // table there, as the fuzzer's input had it.
  const bool overlapping = shentsize < sizeof(Elf32_Shdr);
  std::memcpy(f.data() + kShoff + (overlapping ? 0 : sizeof(Elf32_Shdr)), &symtab, sizeof symtab);
  std::memcpy(f.data() + kShoff + 2 * sizeof(Elf32_Shdr), &strtab, sizeof strtab);
  return f;
}

TEST(ElfLoaderFuzzFindings, SectionHeadersSmallerThanAHeaderAreRefused) {
  struct Case {
    const char* name;
    uint16_t shentsize, shnum;
    bool loads;
  } cases[] = {
      {"entry size 0, 65535 headers", 0, 65535, false},
      {"entry size 0, 3 headers", 0, 3, false},
      {"entry size one byte short", sizeof(Elf32_Shdr) - 1, 3, false},
      {"well-formed", sizeof(Elf32_Shdr), 3, true},
      {"no section headers at all", 0, 0, true},
  };
  for (const Case& c : cases) {
    emu::ElfImage image;
    std::string error;
    const bool loaded = emu::loadElfBytes(imageWithSymbols(c.shentsize, c.shnum), "f.elf", image, error);
    ASSERT_EQ(loaded, c.loads) << c.name << ": " << error;
    if (!loaded) {
      EXPECT_EQ(error, "f.elf: bad section header size") << c.name;
      continue;
    }
    EXPECT_EQ(image.flash[0], 0xFE) << c.name;
    // Names come with the section headers only.
    EXPECT_EQ(image.functionAt(0x08000000u), c.shnum ? "Reset_Handler" : "") << c.name;
  }
}

// The image above with a fourth section, a note section holding one note
// of `type` named `owner` with `desc` (its size as the header gives it:
// `descSize`), after the section headers.
std::vector<uint8_t> imageWithNote(uint32_t type, const char* owner, const std::vector<uint8_t>& desc,
                                   uint32_t descSize) {
  std::vector<uint8_t> f = imageWithSymbols(sizeof(Elf32_Shdr), 4);
  const size_t noteAt = f.size() + sizeof(Elf32_Shdr);
  Elf32_Nhdr nh{};
  nh.n_namesz = static_cast<uint32_t>(std::strlen(owner) + 1);
  nh.n_descsz = descSize;
  nh.n_type = type;
  std::vector<uint8_t> note(sizeof nh);
  std::memcpy(note.data(), &nh, sizeof nh);
  note.insert(note.end(), owner, owner + nh.n_namesz);
  note.resize((note.size() + 3) & ~size_t{3}, 0);
  note.insert(note.end(), desc.begin(), desc.end());
  note.resize((note.size() + 3) & ~size_t{3}, 0);

  Elf32_Shdr sh{};
  sh.sh_type = SHT_NOTE;
  sh.sh_offset = static_cast<uint32_t>(noteAt);
  sh.sh_size = static_cast<uint32_t>(note.size());
  const uint8_t* header = reinterpret_cast<const uint8_t*>(&sh);
  f.insert(f.end(), header, header + sizeof sh);
  f.insert(f.end(), note.begin(), note.end());
  return f;
}

TEST(ElfLoaderBuildId, TheGnuBuildIdNoteIsTheImagesIdentityAndAnyOtherNoteIsNone) {
  const std::vector<uint8_t> id = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xfe, 0xdc};
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* buildId;
  } cases[] = {
      {"a build-id note", imageWithNote(NT_GNU_BUILD_ID, "GNU", id, 10), "0123456789abcdeffedc"},
      {"no note section", imageWithSymbols(sizeof(Elf32_Shdr), 3), ""},
      {"a note of another type", imageWithNote(NT_GNU_ABI_TAG, "GNU", id, 10), ""},
      {"a build-id note of another owner", imageWithNote(NT_GNU_BUILD_ID, "XYZ", id, 10), ""},
      {"a build-id longer than its section", imageWithNote(NT_GNU_BUILD_ID, "GNU", id, 4096), ""},
  };
  for (const Case& c : cases) {
    emu::ElfImage image;
    std::string error;
    // The identity is not needed to run the image: a bad note is no error.
    ASSERT_TRUE(emu::loadElfBytes(c.file, "f.elf", image, error)) << c.name << ": " << error;
    EXPECT_EQ(image.buildId, c.buildId) << c.name;
  }
}

}  // namespace
