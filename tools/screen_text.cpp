/*
 * Turns a framebuffer back into text by matching pixels. Each call first inverts the glyph tables
 * into a map from packed rows to character code, then packs every cell the same way, looks it up
 * and appends the result as UTF-8. Matches are exact, so tables and framebuffer must share one bit
 * order.
 */
#include "screen_text.h"

#include <cstring>
#include <map>
#include <string>

#include "firmware_interface.h"
#include "output_file.h"
#include "png_writer.h"

namespace tools {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

using Pattern = uint64_t;  // the rows of a cell, row 0 in the low byte
static_assert(firmware::kGlyphRows * 8 <= 64, "a cell's rows fit in a pattern");

Pattern patternAt(const uint8_t* glyph) {
  Pattern p = 0;
  // Widened before the shift: a promoted int could not be shifted by 32 or more.
  for (int i = 0; i < firmware::kGlyphRows; ++i) p |= Pattern{glyph[i]} << (8 * i);
  return p;
}

// Three bytes at most, so cp must not exceed 0xFFFF: 0xE9 gives C3 A9, 0xFFFD gives EF BF BD.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::vector<uint8_t> inFramebufferOrder(const char* table, size_t bytes) {
  std::vector<uint8_t> out(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    const uint8_t in = static_cast<uint8_t>(table[i]);
    uint8_t mirrored = 0;
    // Bit 0 moves to bit 7 and so on: 0x06 becomes 0x60.
    for (int bit = 0; bit < 8; ++bit)
      if (in & (1u << bit)) mirrored |= static_cast<uint8_t>(0x80u >> bit);
    out[i] = mirrored;
  }
  return out;
}

std::string screenText(const uint8_t* fb, const GlyphTables& glyphs) {
  // The printable codes only; the first code of a pattern wins (ASCII before
  // Latin-1), and the empty pattern is the space.
  std::map<Pattern, uint32_t> codeOf;
  constexpr int kGlyph = firmware::kGlyphRows;
  constexpr uint32_t kLatin = firmware::kGlyphsLatinFirst;
  // emplace keeps an existing entry, so loop order sets precedence. A null table is skipped.
  for (uint32_t c = 0x21; c < 0x7F && glyphs.basic; ++c) codeOf.emplace(patternAt(glyphs.basic + kGlyph * c), c);
  for (uint32_t c = kLatin + 1; c <= 0xFF && glyphs.latin; ++c)
    codeOf.emplace(patternAt(glyphs.latin + kGlyph * (c - kLatin)), c);
  // Assigned, not emplaced, to override any blank glyph entered above.
  codeOf[0] = ' ';
  std::string out;
  out.reserve(firmware::kScreenRows * (firmware::kScreenCols + 1));
  for (int row = 0; row < firmware::kScreenRows; ++row) {
    for (int col = 0; col < firmware::kScreenCols; ++col) {
      uint8_t cell[kGlyph];
      // A cell's rows lie kFramebufferRowBytes apart, not side by side.
      for (int i = 0; i < kGlyph; ++i) cell[i] = fb[(row * kGlyph + i) * firmware::kFramebufferRowBytes + col];
      const auto it = codeOf.find(patternAt(cell));
      appendUtf8(out, it == codeOf.end() ? kReplacement : it->second);
    }
    out.push_back('\n');
  }
  return out;
}

bool writeScreenText(const std::string& path, const uint8_t* fb, const GlyphTables& glyphs, std::string& error) {
  const std::string text = screenText(fb, glyphs);
  return sim::writeOutputFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), error);
}

}  // namespace tools
