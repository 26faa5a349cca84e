// A firmware image as a user of the flash tools has it: the ELF file of the
// build, its raw flash contents (.bin, loaded at the start of flash, as
// st-flash writes it) or Intel HEX (.hex). The two without an ELF header
// carry no symbols: what needs a name (the framebuffer for --fb-out and
// --text-out, the USB ring in the report) is then not available.
#pragma once

#include <string>

#include "elf_loader.h"

namespace emu {

// ELF by its magic number; otherwise Intel HEX by a first line that starts
// with ':' or the name's ".hex", raw flash by the name's ".bin". False, with a
// one-line reason, for anything else or a malformed file.
bool loadFirmware(const std::string& path, ElfImage& out, std::string& error);

bool loadIntelHex(const std::string& text, const std::string& name, ElfImage& out, std::string& error);
bool loadRawFlash(const std::vector<uint8_t>& bytes, const std::string& name, ElfImage& out, std::string& error);

}  // namespace emu
