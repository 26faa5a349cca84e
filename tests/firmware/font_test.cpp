// Our glyph tables against the published font8x8 tables, and the properties
// of the glyphs that the screen layout relies on (blanks, spacing columns).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "font8x8_latin.h"

namespace {

struct Published {
  std::vector<std::string> labels;
  std::vector<std::vector<int>> rows;
};

// One glyph a line: "U+XXXX" then rows 0 to 7 in hexadecimal.
bool readPublished(const std::string& path, Published& out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string label;
    if (!(fields >> label)) continue;
    std::vector<int> rows;
    std::string hex;
    while (fields >> hex) rows.push_back(std::stoi(hex, nullptr, 16));
    out.labels.push_back(label);
    out.rows.push_back(rows);
  }
  return true;
}

const std::string kFontDir = std::string(VGATERM_SHARED_DATA) + "/font8x8/";

TEST(FontTables, BasicMatchesThePublishedTable) {
  Published pub;
  if (!readPublished(kFontDir + "basic.txt", pub)) GTEST_SKIP() << "published font not found at " << kFontDir;
  ASSERT_EQ(pub.rows.size(), 128u);
  for (int code = 0; code < 128; code++) {
    char want[8];
    snprintf(want, sizeof(want), "U+%04X", code);
    EXPECT_EQ(pub.labels[code], want);
    ASSERT_EQ(pub.rows[code].size(), 8u);
    for (int r = 0; r < 8; r++)
      EXPECT_EQ(static_cast<uint8_t>(font8x8_basic[code][r]), pub.rows[code][r]) << "code " << code << " row " << r;
  }
}

TEST(FontTables, ExtLatinMatchesThePublishedTable) {
  Published pub;
  if (!readPublished(kFontDir + "ext_latin.txt", pub)) GTEST_SKIP() << "published font not found at " << kFontDir;
  // Entries are in code order from 0xA0; the published labels of 0xB3 and 0xB4
  // repeat "U+00B2", so the position, not the label, gives the code.
  ASSERT_EQ(pub.rows.size(), 96u);
  for (int i = 0; i < 96; i++) {
    ASSERT_EQ(pub.rows[i].size(), 8u);
    for (int r = 0; r < 8; r++)
      EXPECT_EQ(static_cast<uint8_t>(font8x8_ext_latin[i][r]), pub.rows[i][r])
          << "code 0x" << std::hex << 0xA0 + i << " row " << std::dec << r;
  }
}

bool blank(const char* g) {
  for (int r = 0; r < 8; r++)
    if (g[r] != 0) return false;
  return true;
}

TEST(FontTables, BlankGlyphsAreExactlyTheSpacesAndControls) {
  for (int code = 0; code < 128; code++)
    EXPECT_EQ(blank(font8x8_basic[code]), code <= 0x20 || code == 0x7F) << "code 0x" << std::hex << code;
  for (int code = 0xA0; code <= 0xFF; code++)
    EXPECT_EQ(blank(font8x8_ext_latin[code - 0xA0]), code == 0xA0 || code == 0xAD) << "code 0x" << std::hex << code;
}

// The rightmost pixel column (bit 7 as published) is the gap between
// neighbouring characters; only these glyphs fill it.
TEST(FontTables, OnlyTheListedGlyphsUseTheRightmostColumn) {
  const std::set<int> wide = {0x2A, 0x5F, 0xA7, 0xA9, 0xAB, 0xAE, 0xB6, 0xBB, 0xBC, 0xBD, 0xBE, 0xD6, 0xE2, 0xE6, 0xEA};
  auto usesColumn7 = [](const char* g) {
    for (int r = 0; r < 8; r++)
      if (static_cast<uint8_t>(g[r]) & 0x80) return true;
    return false;
  };
  for (int code = 0; code < 128; code++)
    EXPECT_EQ(usesColumn7(font8x8_basic[code]), wide.count(code) == 1) << "code 0x" << std::hex << code;
  for (int code = 0xA0; code <= 0xFF; code++)
    EXPECT_EQ(usesColumn7(font8x8_ext_latin[code - 0xA0]), wide.count(code) == 1) << "code 0x" << std::hex << code;
}

TEST(FontTables, DescendersReachTheBottomRow) {
  for (int code : {',', ';', '_', 'g', 'j', 'p', 'q', 'y'})
    EXPECT_NE(font8x8_basic[code][7], 0) << static_cast<char>(code);
  for (int code : {0xE7, 0xDF, 0xFF}) EXPECT_NE(font8x8_ext_latin[code - 0xA0][7], 0) << "code 0x" << std::hex << code;
}

}  // namespace
