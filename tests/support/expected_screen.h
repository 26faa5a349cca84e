// Pictures and framebuffers the tests expect, computed here from first
// principles (pixel layout, border and grid geometry, the published glyph
// values), independently of the firmware's own code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace expect {

constexpr int kRows = 480;
constexpr int kRowBytes = 79;
constexpr int kDrawWidth = 624;
constexpr int kCols = 78;
constexpr int kTextRows = 60;
using Framebuffer = std::vector<uint8_t>;  // kRows * kRowBytes
using Glyph = std::array<uint8_t, 8>;      // rows 0..7, published order (bit 0 leftmost)

Framebuffer blank();
void setPixel(Framebuffer& fb, int x, int y);
// The one-pixel border along the edges of the 624 x 480 drawable area.
void drawBorder(Framebuffer& fb);
// Lines every 16 pixels from x = 0 and y = 0.
void drawGrid(Framebuffer& fb);
// Border and grid: what start-up draws before anything else.
Framebuffer testPattern();

// Bit order of the framebuffer: leftmost pixel in bit 7.
uint8_t mirror(uint8_t b);
// Stores a glyph given in published order into cell (col, row).
void putGlyph(Framebuffer& fb, int col, int row, const Glyph& published);
Glyph cellAt(const uint8_t* fb, int col, int row);  // as stored (framebuffer order)

// A few published glyphs of font8x8_basic, written out here.
Glyph publishedGlyph(char c);

// The data folder shared beside the source tree, or "" when it is absent.
std::string sharedDataDir();
// All 128 glyphs of font8x8_basic from the shared data file; false if absent.
bool loadPublishedBasicFont(std::vector<Glyph>& glyphs);
// Every code the terminal draws (0x20..0x7F, 0xA0..0xFF) in order, and the
// screen they give after a form feed: each glyph from the shared data files
// (in published order, mirrored here) in the cells the cursor takes, from
// the top left, wrapping at the row's end. False if the files are absent.
std::vector<uint8_t> everyDrawnCode();
bool everyPublishedGlyphDrawn(Framebuffer& fb);

// The picture a monitor shows for a framebuffer when every row's first
// pixel is in column 0: 632 pixels of each row, then 8 dark columns.
std::vector<uint8_t> pictureOf(const uint8_t* fb);

// Where two pictures differ, for failure messages: "n pixels differ, first at (x, y)".
std::string describeDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int width);

}  // namespace expect
