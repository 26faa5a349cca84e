/*
 * Feeds bytes to the firmware's interpreter on a freshly drawn screen and copies out its global
 * framebuffer, so a later run leaves earlier results intact; cellAt reads that live framebuffer,
 * which holds the latest run.
 */
#include "firmware_screen.h"

#include <cstdio>

#include "font8x8_latin.h"
#include "terminal.h"
#include "video.h"

namespace fwscreen {

std::vector<uint8_t> interpreted(const std::vector<uint8_t>& bytes) {
  // The glyph conversion mirrors the tables in place: once per process.
  static const bool converted = (initTerminal(), true);
  (void)converted;
  vidInit();
  vidClearScreen();
  vidDrawFrame();
  vidDrawGrid();
  resetTerminal();
  for (uint8_t c : bytes) processChar(c);
  const uint8_t* p = &fb[0][0];
  return std::vector<uint8_t>(p, p + sizeof fb);
}

std::string firstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  if (got.size() != want.size()) return "sizes differ";
  size_t differ = 0, first = want.size();
  for (size_t i = 0; i < want.size(); ++i)
    if (got[i] != want[i]) {
      // want.size() marks that no difference has been seen yet, as no index reaches it.
      if (first == want.size()) first = i;
      ++differ;
    }
  if (differ == 0) return "";
  char buf[160];
  std::snprintf(buf, sizeof buf, "%zu bytes differ, the first in row %zu, byte %zu (cell %zu, %zu)", differ, first / 79,
                first % 79, first % 79, first / 79 / 8);
  return buf;
}

Cell cellAt(int x, int y) {
  Cell c;
  for (int i = 0; i < 8; i++) c[i] = fb[8 * y + i][x];
  return c;
}

Cell glyph(uint8_t code) {
  Cell g{};
  // The second table starts at 0xA0, so 0xE9 reads entry 0x49; codes 0x80 to 0x9F must not be
  // passed.
  const char* rows = code < 0x80 ? font8x8_basic[code] : font8x8_ext_latin[code - 0xA0];
  for (int i = 0; i < 8; i++) g[i] = static_cast<uint8_t>(rows[i]);
  return g;
}

}  // namespace fwscreen
