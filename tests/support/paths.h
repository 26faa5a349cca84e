#pragma once

namespace testpaths {
const char* sourceDir();
const char* binaryDir();    // build/<preset>: vgaterm-sim, vgaterm-emu
const char* firmwareElf();  // build/board/firmware.elf
const char* sharedData();   // svd/ and font8x8/; may be absent
}  // namespace testpaths
