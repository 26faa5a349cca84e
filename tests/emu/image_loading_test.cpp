// Loading firmware images, in one place: the ELF loader on images made here
// (segments and where they land, files that are no loadable image, inputs
// the fuzzer found, the build identity note), then vgaterm-emu given image
// files from the outside (files that are no firmware, the flash tools' .bin
// and .hex). A header whose section header entry size is 0 makes all of its
// (up to 65535) section headers the same one; when that one is the symbol
// table, the loader read the whole table once per header, over a second for
// a file of under a kilobyte.
#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "elf_header.h"
#include "elf_loader.h"
#include "paths.h"
#include "tool_run.h"

namespace {

using toolrun::expectRefused;
using toolrun::randomBytes;
using toolrun::Result;
using toolrun::Tool;
using toolrun::Workdir;

// Every run asks for both output files; a refused run must leave neither.
const std::string& kOutputs = toolrun::kRefusedRunOutputs;

// ---- a minimal ELF file, built here ------------------------------------------------------

struct Segment {
  uint32_t vaddr, paddr;
  std::vector<uint8_t> bytes;
  uint32_t memsz;  // >= bytes.size()
};

std::vector<uint8_t> makeElf(const std::vector<Segment>& segs) {
  Elf32_Ehdr eh = elfimage::armExecutableHeader(0x08000009);
  eh.e_phnum = static_cast<Elf32_Half>(segs.size());
  std::vector<uint8_t> f(sizeof eh + segs.size() * sizeof(Elf32_Phdr));
  std::vector<Elf32_Phdr> ph(segs.size());
  for (size_t i = 0; i < segs.size(); ++i) {
    ph[i].p_type = PT_LOAD;
    ph[i].p_offset = static_cast<Elf32_Off>(f.size());
    ph[i].p_vaddr = segs[i].vaddr;
    ph[i].p_paddr = segs[i].paddr;
    ph[i].p_filesz = static_cast<Elf32_Word>(segs[i].bytes.size());
    ph[i].p_memsz = segs[i].memsz;
    f.insert(f.end(), segs[i].bytes.begin(), segs[i].bytes.end());
  }
  std::memcpy(f.data(), &eh, sizeof eh);
  std::memcpy(f.data() + sizeof eh, ph.data(), ph.size() * sizeof(Elf32_Phdr));
  return f;
}

std::vector<uint8_t> goodElf() {
  return makeElf({{0x08000000, 0x08000000, {0x00, 0x00, 0x01, 0x20, 0x09, 0x00, 0x00, 0x08}, 8},
                  {0x20000000, 0x08000100, {0xAA, 0xBB, 0xCC, 0xDD}, 64},
                  {0x20000400, 0x20000400, {0x11, 0x22}, 2}});
}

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

// ---- ELF loading -------------------------------------------------------------------------

TEST(EmuElfLoader, FlashGetsLoadAddressesAndRamGetsSegmentsThatLiveThere) {
  emu::ElfImage image;
  std::string error;
  ASSERT_TRUE(emu::loadElfBytes(goodElf(), "good", image, error)) << error;
  EXPECT_EQ(image.flash[0x002], 0x01);
  EXPECT_EQ(image.flash[0x007], 0x08);
  // Initialised data is programmed at its load address; the reset path
  // copies it, so RAM holds nothing of it before the first instruction.
  EXPECT_EQ(image.flash[0x100], 0xAA);
  EXPECT_EQ(image.flash[0x103], 0xDD);
  EXPECT_EQ(image.ram[0x000], 0x00);
  EXPECT_EQ(image.ram[0x400], 0x11);
  EXPECT_EQ(image.ram[0x401], 0x22);
  EXPECT_EQ(image.flash[0x200], 0xFF) << "erased flash reads 0xFF";
}

TEST(EmuElfLoader, RefusesWhatIsNotALoadableImageWithOneLine) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const std::vector<uint8_t> good = goodElf();
  std::vector<uint8_t> elf64 = good, bigEndian = good, x86 = good, truncated = good;
  elf64[EI_CLASS] = ELFCLASS64;
  bigEndian[EI_DATA] = ELFDATA2MSB;
  x86[18] = EM_X86_64;
  truncated.resize(truncated.size() - 3);
  const Case cases[] = {
      {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "not an ELF file"},
      {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 20), "truncated"},
      {"64-bit", elf64, "32-bit little-endian"},
      {"big-endian", bigEndian, "32-bit little-endian"},
      {"x86 machine", x86, "not an ARM"},
      {"segment cut short", truncated, "truncated segment"},
      {"segment in no memory", makeElf({{0x30000000, 0x30000000, {1, 2, 3, 4}, 4}}), "outside flash and RAM"},
      {"segment past the end of flash", makeElf({{0x0803FFFE, 0x0803FFFE, {1, 2, 3, 4}, 4}}), "outside flash and RAM"},
      {"RAM segment past the end of RAM", makeElf({{0x2000FFFC, 0x2000FFFC, {1, 2, 3, 4}, 8}}),
       "outside flash and RAM"},
  };
  for (const Case& c : cases) {
    emu::ElfImage image;
    std::string error;
    EXPECT_FALSE(emu::loadElfBytes(c.bytes, "f.elf", image, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
    EXPECT_EQ(error.rfind("f.elf: ", 0), 0u) << c.name << ": the message names the file";
  }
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

// ---- image files given to vgaterm-emu ---------------------------------------------------

TEST(BadImage, AFileThatIsNoFirmwareImageIsRefusedBeforeTheRun) {
  std::string why;
  if (!toolrun::available(toolrun::emulator(), why)) GTEST_SKIP() << why;
  const std::string elf = toolrun::slurp(testpaths::firmwareElf());
  const std::vector<uint8_t> firmware(elf.begin(), elf.end());
  ASSERT_GT(firmware.size(), 4096u);
  const std::string simProgram = toolrun::slurp(std::string(testpaths::binaryDir()) + "/vgaterm-sim");
  const std::vector<uint8_t> sim64(simProgram.begin(), simProgram.end());
  std::vector<uint8_t> otherMachine = firmware;
  otherMachine[18] = 3;  // e_machine: Intel 80386, a 32-bit little-endian ELF as well
  otherMachine[19] = 0;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "image.elf"},
      {"the ELF header cut short", std::vector<uint8_t>(firmware.begin(), firmware.begin() + 30), "truncated"},
      {"cut after the header", std::vector<uint8_t>(firmware.begin(), firmware.begin() + 60), "image.elf"},
      {"cut in the middle", std::vector<uint8_t>(firmware.begin(), firmware.begin() + firmware.size() / 2),
       "image.elf"},
      {"random bytes", randomBytes(65536, 99), "not an ELF file"},
      {"a text file", {'n', 'o', 't', ' ', 'f', 'i', 'r', 'm', 'w', 'a', 'r', 'e', '\n'}, "not an ELF file"},
      {"an ELF for another machine", otherMachine, "not an ARM"},
      {"a 64-bit ELF (this computer's own program)", sim64, "32-bit little-endian"},
  };
  for (const Case& c : cases) {
    Workdir dir;
    dir.write("image.elf", std::string(c.bytes.begin(), c.bytes.end()));
    const Result r = dir.run(toolrun::emulatorWith(dir.file("image.elf")), "--seconds 0.1" + kOutputs);
    expectRefused(dir, r, c.name, c.reason);
  }
  Workdir dir;
  expectRefused(dir, dir.run(toolrun::emulatorWith(dir.file("missing.elf")), "--seconds 0.1" + kOutputs),
                "a missing file", "missing.elf");
  expectRefused(dir, dir.run(toolrun::emulatorWith(dir.path()), "--seconds 0.1" + kOutputs), "a folder", dir.path());
  expectRefused(dir, dir.run(toolrun::bareEmulator(), ""), "no image named", "no firmware image given");
  // The options are read before the image: a bad one is named first.
  dir.write("notes.txt", "not firmware\n");
  expectRefused(dir, dir.run(toolrun::bareEmulator(), "notes.txt --seconds=-1" + kOutputs),
                "a bad option with a file that is no image", "negative number of seconds");
}

// The image as the flash tools have it: firmware.bin at the start of flash
// and firmware.hex run as the ELF file does; broken ones are refused.
TEST(EmuImageFormats, BinAndHexRunAsTheElfDoes) {
  std::string why;
  if (!toolrun::available(toolrun::emulator(), why)) GTEST_SKIP() << why;
  const std::string elf = testpaths::firmwareElf();
  const std::string stem = elf.substr(0, elf.size() - 4);
  toolrun::Workdir dir;
  std::ofstream(dir.file("in.txt")) << "\fflash";
  auto runImage = [&](const std::string& image, const std::string& png, const std::string& more = "") {
    const Tool t{"emu",
                 toolrun::quote(std::string(testpaths::binaryDir()) + "/vgaterm-emu") + " " + toolrun::quote(image),
                 toolrun::emulator().videoStart};
    return dir.run(t, "--input in.txt --png " + png + more);
  };
  ASSERT_EQ(runImage(elf, "elf.png", " --text-out elf.txt --fb-out elf.fb").status, 0);
  const std::string want = toolrun::slurp(dir.file("elf.png"));
  ASSERT_EQ(toolrun::slurp(dir.file("elf.txt")).rfind("flash ", 0), 0u);
  // Without symbols the screen comes from what the monitor was sent.
  for (const std::string ext : {".bin", ".hex"}) {
    const toolrun::Result r = runImage(stem + ext, "from" + ext + ".png", " --text-out t" + ext + " --fb-out f" + ext);
    EXPECT_EQ(r.status, 0) << ext << ": " << r.err;
    EXPECT_EQ(toolrun::slurp(dir.file("from" + ext + ".png")), want) << ext;
    EXPECT_EQ(toolrun::slurp(dir.file("t" + ext)), toolrun::slurp(dir.file("elf.txt"))) << ext;
    EXPECT_EQ(toolrun::slurp(dir.file("f" + ext)), toolrun::slurp(dir.file("elf.fb"))) << ext;
  }
  // The report of an image without symbols: the handlers by their vectors'
  // names on the chip, the bytes as the port counted them.
  const toolrun::Result elfReport = runImage(elf, "r.png", " --report-json elf.json");
  const toolrun::Result binReport = runImage(stem + ".bin", "r.png", " --report-json bin.json");
  ASSERT_EQ(elfReport.status, 0) << elfReport.err;
  ASSERT_EQ(binReport.status, 0) << binReport.err;
  const nlohmann::json withSymbols = nlohmann::json::parse(toolrun::slurp(dir.file("elf.json")));
  const nlohmann::json without = nlohmann::json::parse(toolrun::slurp(dir.file("bin.json")));
  ASSERT_FALSE(withSymbols["handlers"].empty());
  for (const auto& [function, figures] : withSymbols["handlers"].items()) {
    // CMSIS names a handler after its vector: TIM2_IRQHandler, SysTick_Handler.
    const size_t irq = function.rfind("_IRQHandler");
    const std::string vector = irq != std::string::npos ? function.substr(0, irq) + " interrupt"
                                                        : function.substr(0, function.rfind("_Handler")) + " exception";
    ASSERT_TRUE(without["handlers"].contains(vector)) << vector << " in " << without["handlers"];
    EXPECT_EQ(without["handlers"][vector]["runs"], figures["runs"]) << vector;
  }
  EXPECT_EQ(without["bytes_received"], 6);
  EXPECT_EQ(without["bytes_taken"], 6);
  EXPECT_TRUE(without["bytes_handed"].is_null());

  // An output that names the image is refused before the run.
  const toolrun::Result over = runImage(elf, toolrun::quote(elf));
  EXPECT_EQ(over.status, 2);
  EXPECT_NE(over.err.find("would overwrite the firmware image"), std::string::npos) << over.err;
  struct Bad {
    const char* name;
    std::string content;
    const char* message;
  };
  const std::vector<Bad> bad = {
      {"short.bin", "1234", "too short"},
      {"sum.hex", ":0400000001020304F0\n:00000001FF\n", "checksum"},
      {"outside.hex", ":0400000001020304F2\n:00000001FF\n", "outside the flash"},
      {"noend.hex", ":020000040800F2\n:0400000001020304F2\n", "no end-of-file record"},
      {"junk.hex", ":zz\n", "not an Intel HEX record"},
  };
  for (const Bad& b : bad) {
    std::ofstream(dir.file(b.name)) << b.content;
    const toolrun::Result r = runImage(dir.file(b.name), "bad.png");
    EXPECT_EQ(r.status, 2) << b.name << ": " << r.err;
    EXPECT_NE(r.err.find(b.message), std::string::npos) << b.name << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << b.name << ": " << r.err;
  }
}

}  // namespace
