// The firmware's own drawing, in this process: its interpreter run over
// bytes from the start-up state, and the cells of its framebuffer and font
// tables as eight rows each.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fwscreen {

// The framebuffer after the interpreter has taken `bytes`, from the start-up
// state: the test pattern, the converted glyph tables, the cursor home.
std::vector<uint8_t> interpreted(const std::vector<uint8_t>& bytes);
// Where two framebuffers differ, for failure messages; "" when they do not.
std::string firstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want);

using Cell = std::array<uint8_t, 8>;
// The eight framebuffer bytes of text cell (x, y), top row first.
Cell cellAt(int x, int y);
// The font tables' rows for `code`, as they stand (converted or not).
Cell glyph(uint8_t code);

}  // namespace fwscreen
