#pragma once

namespace testpaths {
const char* sourceDir();
const char* binaryDir();    // build/<preset>: vgaterm-sim, vgaterm-emu
const char* firmwareElf();  // build/board/firmware.elf
}  // namespace testpaths
