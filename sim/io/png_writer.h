// Writes 8-bit grey pictures as PNG files through libpng. The file is
// written under a temporary name in the target's directory and renamed over
// the target only once it is complete, so a failure never leaves a partial
// file behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// pixels: width * height bytes, row-major, 0 = black, 255 = white.
// On failure returns false and says why in `error`.
bool writeGreyPng(const std::string& path, const uint8_t* pixels, int width, int height, std::string& error);

// Reads an 8-bit grey PNG back (for tests and tools that compare pictures).
bool readGreyPng(const std::string& path, std::vector<uint8_t>& pixels, int& width, int& height, std::string& error);

// Writes raw bytes with the same temporary-file-and-rename rule.
bool writeFileAtomically(const std::string& path, const void* data, size_t size, std::string& error);

}  // namespace sim
