// Writes 8-bit grey pictures as PNG files through libpng, to any output
// (sim/io/output_file.h): a regular file is put in place only once it is
// complete, so a failure never leaves a partial file behind.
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

}  // namespace sim
