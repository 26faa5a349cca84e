// The terminal's screen as text: each line of the text grid in UTF-8, each
// cell of the framebuffer (one byte wide, a glyph high; firmware_interface.h)
// decoded back to the character whose glyph it holds. An empty cell is a space; a pattern
// that is no glyph (the start-up grid, a cell half drawn over) is U+FFFD.
// The glyph tables are the firmware's own as it holds them after start-up,
// in the framebuffer's bit order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct GlyphTables {
  const uint8_t* basic = nullptr;  // the codes 0x00-0x7F, a glyph's rows after one another
  const uint8_t* latin = nullptr;  // 0xA0-0xFF (Unicode's Latin-1 supplement)
};

// A glyph table as published (bit 0 the leftmost pixel) turned into the
// framebuffer's order (bit 7 leftmost), as the firmware turns its own.
std::vector<uint8_t> inFramebufferOrder(const char* table, size_t bytes);

// `fb`: the firmware's framebuffer. Every line ends with '\n'.
std::string screenText(const uint8_t* fb, const GlyphTables& glyphs);
bool writeScreenText(const std::string& path, const uint8_t* fb, const GlyphTables& glyphs, std::string& error);

}  // namespace tools
