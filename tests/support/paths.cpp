// Where the tests find the sources, the tools and the firmware image.
#include "paths.h"

namespace testpaths {
const char* sourceDir() { return VGATERM_SOURCE_DIR; }
const char* binaryDir() { return VGATERM_BINARY_DIR; }
const char* firmwareElf() { return VGATERM_FIRMWARE_ELF; }
const char* sharedData() { return VGATERM_SHARED_DATA; }
}  // namespace testpaths
