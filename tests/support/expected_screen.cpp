/*
 * Builds the framebuffers and pictures that tests compare results with, without calling the
 * firmware's own drawing code. Framebuffers hold one bit per pixel, leftmost pixel in the top bit,
 * while the published font tables put the leftmost pixel in bit 0, so glyphs pass through a bit
 * reversal on their way in. Font tables come from text files in a shared data directory, and a
 * missing directory or incomplete file is reported as false. A finished framebuffer can be widened
 * to one byte per pixel for comparison with a monitor picture.
 */
#include "expected_screen.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "paths.h"

namespace expect {

Framebuffer blank() { return Framebuffer(static_cast<size_t>(kRows) * kRowBytes, 0); }

void setPixel(Framebuffer& fb, int x, int y) {
  // ORs the bit in, so crossing lines keep each other's pixels. For x = 10 this is byte 1 of the
  // row, mask 0x80 >> 2 = 0x20.
  fb[static_cast<size_t>(y) * kRowBytes + x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
}

void drawBorder(Framebuffer& fb) {
  for (int y = 0; y < kRows; ++y) {
    setPixel(fb, 0, y);
    setPixel(fb, kDrawWidth - 1, y);
  }
  for (int x = 0; x < kDrawWidth; ++x) {
    setPixel(fb, x, 0);
    setPixel(fb, x, kRows - 1);
  }
}

void drawGrid(Framebuffer& fb) {
  for (int x = 0; x < kDrawWidth; x += 16)
    for (int y = 0; y < kRows; ++y) setPixel(fb, x, y);
  for (int y = 0; y < kRows; y += 16)
    for (int x = 0; x < kDrawWidth; ++x) setPixel(fb, x, y);
}

Framebuffer testPattern() {
  Framebuffer fb = blank();
  drawBorder(fb);
  drawGrid(fb);
  return fb;
}

// Bit k moves to bit 7 - k: 0x0E becomes 0x70.
uint8_t mirror(uint8_t b) {
  uint8_t out = 0;
  for (int k = 0; k < 8; ++k)
    if (b & (1u << k)) out |= static_cast<uint8_t>(1u << (7 - k));
  return out;
}

void putGlyph(Framebuffer& fb, int col, int row, const Glyph& published) {
  // Assigns whole bytes, replacing what the cell held. Text row 2 covers framebuffer rows 16 to
  // 23.
  for (int i = 0; i < 8; ++i) fb[static_cast<size_t>(row * 8 + i) * kRowBytes + col] = mirror(published[i]);
}

// Returns the bytes in framebuffer bit order; a published glyph must go through mirror() before it
// is compared with them.
Glyph cellAt(const uint8_t* fb, int col, int row) {
  Glyph g{};
  for (int i = 0; i < 8; ++i) g[i] = fb[static_cast<size_t>(row * 8 + i) * kRowBytes + col];
  return g;
}

Glyph publishedGlyph(char c) {
  switch (c) {
    case 'H':
      return {0x33, 0x33, 0x33, 0x3F, 0x33, 0x33, 0x33, 0x00};
    case 'e':
      return {0x00, 0x00, 0x1E, 0x33, 0x3F, 0x03, 0x1E, 0x00};
    case 'l':
      return {0x0E, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0x1E, 0x00};
    case 'o':
      return {0x00, 0x00, 0x1E, 0x33, 0x33, 0x33, 0x1E, 0x00};
    case 'A':
      return {0x0C, 0x1E, 0x33, 0x33, 0x3F, 0x33, 0x33, 0x00};
    case '*':
      return {0x00, 0x66, 0x3C, 0xFF, 0x3C, 0x66, 0x00, 0x00};
    case ' ':
      return {};
    default:
      break;
  }
  // The blank glyph returned here equals that of a space, so only this message tells them apart.
  std::fprintf(stderr, "no published glyph written out for '%c'\n", c);
  return {};
}

std::string sharedDataDir() {
  const std::string dir = std::string(testpaths::sharedData());
  struct stat st;
  // st is valid only once stat() has succeeded, so that test comes first.
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : std::string();
}

bool loadPublishedBasicFont(std::vector<Glyph>& glyphs) {
  const std::string dir = sharedDataDir();
  if (dir.empty()) return false;
  std::ifstream in(dir + "/font8x8/basic.txt");
  if (!in) return false;
  glyphs.assign(128, Glyph{});
  std::string line;
  int seen = 0;
  while (std::getline(in, line)) {
    unsigned code;
    unsigned b[8];
    // Nine conversions are the code and eight rows; other lines are skipped. The range check keeps
    // the index below inside the 128 entries.
    if (std::sscanf(line.c_str(), "U+%x %x %x %x %x %x %x %x %x", &code, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5],
                    &b[6], &b[7]) != 9 ||
        code >= 128)
      continue;
    for (int i = 0; i < 8; ++i) glyphs[code][i] = static_cast<uint8_t>(b[i]);
    ++seen;
  }
  // On false, glyphs may already be partly filled.
  return seen == 128;
}

// The 96 glyphs of font8x8_ext_latin (0xA0..0xFF) in file order: the
// published labels of 0xB3 and 0xB4 repeat "U+00B2", so the position, not
// the label, gives the code.
static bool loadPublishedLatinFont(std::vector<Glyph>& glyphs) {
  const std::string dir = sharedDataDir();
  if (dir.empty()) return false;
  std::ifstream in(dir + "/font8x8/ext_latin.txt");
  if (!in) return false;
  glyphs.clear();
  std::string line;
  while (std::getline(in, line)) {
    unsigned code;
    unsigned b[8];
    if (std::sscanf(line.c_str(), "U+%x %x %x %x %x %x %x %x %x", &code, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5],
                    &b[6], &b[7]) != 9)
      continue;
    Glyph g;
    for (int i = 0; i < 8; ++i) g[i] = static_cast<uint8_t>(b[i]);
    glyphs.push_back(g);
  }
  // Entry 0 is 0xA0 and entry 95 is 0xFF, so a wrong count would mean shifted codes.
  return glyphs.size() == 96;
}

std::vector<uint8_t> everyDrawnCode() {
  std::vector<uint8_t> codes;
  // An int counter, because a uint8_t would wrap after 0xFF and the loop would not end.
  for (int c = 0x20; c <= 0xFF; ++c)
    if (c <= 0x7F || c >= 0xA0) codes.push_back(static_cast<uint8_t>(c));
  return codes;
}

bool everyPublishedGlyphDrawn(Framebuffer& fb) {
  std::vector<Glyph> basic, latin;
  if (!loadPublishedBasicFont(basic) || !loadPublishedLatinFont(latin)) return false;
  fb = blank();
  int cell = 0;
  for (uint8_t c : everyDrawnCode()) {
    // The codes skip 0x80 to 0x9F, so c - 0xA0 cannot go negative. Cells fill left to right, then
    // down.
    putGlyph(fb, cell % kCols, cell / kCols, c < 0x80 ? basic[c] : latin[c - 0xA0]);
    ++cell;
  }
  return true;
}

std::vector<uint8_t> pictureOf(const uint8_t* fb) {
  // Pixels right of the framebuffer's last byte stay 0.
  std::vector<uint8_t> pic(640 * 480, 0);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kRowBytes * 8; ++x)
      if (fb[static_cast<size_t>(y) * kRowBytes + x / 8] & (0x80u >> (x % 8)))
        pic[static_cast<size_t>(y) * 640 + x] = 255;
  return pic;
}

std::string describeDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int width) {
  if (got.size() != want.size()) return "sizes differ";
  size_t n = 0, first = 0;
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i]) {
      // The post-increment makes this true at the first mismatch only. With width 640, index 1285
      // is reported as (5, 2).
      if (n++ == 0) first = i;
    }
  if (n == 0) return "equal";
  std::ostringstream s;
  s << n << " differ, first at (" << first % width << ", " << first / width << ")";
  return s.str();
}

}  // namespace expect
