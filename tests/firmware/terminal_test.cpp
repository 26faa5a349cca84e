// The glyph conversion and the character interpreter: which glyph each byte
// draws, where the cursor goes, and what the control codes do to the screen.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "expected_screen.h"
#include "firmware_screen.h"
#include "font8x8_latin.h"
#include "terminal.h"
#include "video.h"

namespace {

using fwscreen::Cell;
using fwscreen::cellAt;
using fwscreen::glyph;

// Value-initialised, so all eight rows are zero. This is what a space or an erased cell compares
// equal to.
constexpr Cell kBlank{};

// The cast keeps bytes from 0x80 up as codes 128 to 255 where char is signed: '\xE9' must arrive
// as 0xE9, not as a negative number.
void feed(const std::string& bytes) {
  for (char ch : bytes) processChar(static_cast<uint8_t>(ch));
}

// Checks all 79 bytes of a row, although text fills just 78 columns, so a stray write to byte 78
// shows as well.
bool fbAllZero() {
  for (int r = 0; r < 480; r++)
    for (int b = 0; b < 79; b++)
      if (fb[r][b] != 0) return false;
  return true;
}

// ---------------------------------------------------------------- glyph tables

TEST(InitTerminal, MirrorsEveryRowIntoFramebufferBitOrder) {
  // Bit 7 is the leftmost pixel: the top row of 'A', 0x30, lights the third and fourth pixels from
  // the left.
  struct Case {
    uint8_t code;
    Cell converted;
  } cases[] = {
      {'A', {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}},
      {'a', {0x00, 0x00, 0x78, 0x0C, 0x7C, 0xCC, 0x76, 0x00}},
      {'0', {0x7C, 0xC6, 0xCE, 0xDE, 0xF6, 0xE6, 0x7C, 0x00}},
      {'*', {0x00, 0x66, 0x3C, 0xFF, 0x3C, 0x66, 0x00, 0x00}},  // symmetric: unchanged
      {0xE9, {0x1C, 0x00, 0x78, 0xCC, 0xFC, 0xC0, 0x78, 0x00}},
      {0xE7, {0x00, 0x00, 0x78, 0xC0, 0xC0, 0x78, 0x0C, 0x38}},
  };
  // The conversion works in place, and a second run undoes it. The expected rows therefore need
  // the tables still in published order at this point.
  initTerminal();
  for (const Case& c : cases) EXPECT_EQ(glyph(c.code), c.converted) << "code 0x" << std::hex << int(c.code);
}

// A zero row mirrored is still zero, so these codes read blank in either bit order. That is why
// the check can run before the conversion too.
TEST(InitTerminal, BlankGlyphsStayBlank) {
  for (uint8_t code : {0x20, 0x7F, 0xA0, 0xAD}) EXPECT_EQ(glyph(code), kBlank) << "before, 0x" << std::hex << int(code);
  initTerminal();
  for (uint8_t code : {0x20, 0x7F, 0xA0, 0xAD}) EXPECT_EQ(glyph(code), kBlank) << "after, 0x" << std::hex << int(code);
}

TEST(InitTerminal, EveryCodeIsDrawnAsThePublishedFontShowsIt) {
  // The oracle is the shared data files, mirrored by the test itself: a
  // table left unconverted, in part or whole, draws its glyphs back to front.
  expect::Framebuffer want;
  if (!expect::everyPublishedGlyphDrawn(want))
    GTEST_SKIP() << "the published font8x8 files are not in " << expect::sharedDataDir() << "/font8x8";
  // The form feed clears the screen and homes the cursor, so the i-th code after it lands in cell
  // i, counted row by row.
  std::vector<uint8_t> bytes{0x0C};
  for (uint8_t c : expect::everyDrawnCode()) bytes.push_back(c);
  const std::vector<uint8_t> got = fwscreen::interpreted(bytes);
  // Going cell by cell first lets a failure name the code. The whole-buffer comparison afterwards
  // also covers pixels outside these cells.
  for (size_t i = 0; i < expect::everyDrawnCode().size(); ++i) {
    const int col = static_cast<int>(i) % expect::kCols, row = static_cast<int>(i) / expect::kCols;
    EXPECT_EQ(expect::cellAt(got.data(), col, row), expect::cellAt(want.data(), col, row))
        << "code 0x" << std::hex << int(expect::everyDrawnCode()[i]);
  }
  EXPECT_EQ(fwscreen::firstDifference(got, want), "");
}

TEST(InitTerminal, SecondRunRestoresThePublishedOrder) {
  std::vector<char> basic(&font8x8_basic[0][0], &font8x8_basic[0][0] + sizeof(font8x8_basic));
  std::vector<char> latin(&font8x8_ext_latin[0][0], &font8x8_ext_latin[0][0] + sizeof(font8x8_ext_latin));
  initTerminal();
  // Proves that the first run changed something. If initTerminal did nothing, the comparisons
  // after the second run would pass without testing anything.
  EXPECT_NE(std::memcmp(basic.data(), font8x8_basic, basic.size()), 0);
  initTerminal();
  EXPECT_EQ(std::memcmp(basic.data(), font8x8_basic, basic.size()), 0);
  EXPECT_EQ(std::memcmp(latin.data(), font8x8_ext_latin, latin.size()), 0);
}

// ---------------------------------------------------------------- interpreter

class Terminal : public ::testing::Test {
 protected:
  // Resetting the terminal homes the cursor but leaves the pixels alone, so the screen has to be
  // cleared separately. Each test then starts at (0, 0) on a blank screen.
  void SetUp() override {
    initTerminal();
    resetTerminal();
    vidClearScreen();
  }
  // Moves the cursor without drawing and without a range check; callers keep x within 0 to 77 and
  // y within 0 to 59.
  static void at(int x, int y) {
    tState.x = x;
    tState.y = y;
  }
};

TEST_F(Terminal, EachCodeDrawsItsOwnGlyphAndAdvances) {
  for (int code = 0; code < 256; code++) {
    bool draws = (code >= 0x20 && code <= 0x7F) || code >= 0xA0;
    if (!draws) continue;
    vidClearScreen();
    // Text row 20 begins at pixel row 20 * 8 = 160, the first row marked below.
    at(10, 20);
    // Mark the cell so that a blank glyph is seen replacing it.
    for (int i = 0; i < 8; i++) fb[160 + i][10] = 0xAA;
    processChar(static_cast<uint8_t>(code));
    ASSERT_EQ(cellAt(10, 20), glyph(static_cast<uint8_t>(code))) << "code 0x" << std::hex << code;
    ASSERT_EQ(tState.x, 11);
    ASSERT_EQ(tState.y, 20);
  }
}

TEST_F(Terminal, IgnoredCodesChangeNeitherScreenNorCursor) {
  std::vector<int> ignored;
  // Tab, line feed, form feed and carriage return are left out because they act on the cursor or
  // the screen.
  for (int code = 0x00; code < 0x20; code++)
    if (code != 0x09 && code != 0x0A && code != 0x0C && code != 0x0D) ignored.push_back(code);
  for (int code = 0x80; code < 0xA0; code++) ignored.push_back(code);
  // A cursor away from home on both axes, so that a code which resets or moves it is noticed.
  at(33, 44);
  for (int code : ignored) {
    processChar(static_cast<uint8_t>(code));
    ASSERT_EQ(tState.x, 33) << "code 0x" << std::hex << code;
    ASSERT_EQ(tState.y, 44) << "code 0x" << std::hex << code;
  }
  EXPECT_TRUE(fbAllZero());
}

// A byte sequence from a start cursor: where the cursor ends and which cells
// hold which glyph afterwards.
struct CursorCase {
  // Becomes the test's name suffix, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  int x0, y0;
  std::string bytes;
  int x, y;
  std::vector<std::array<int, 3>> cells;  // column, row, code whose glyph the cell holds
};

class TerminalSequences : public Terminal, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(TerminalSequences, MoveTheCursorAndDrawTheCells) {
  const CursorCase& c = GetParam();
  // Something in every cell named, so that erasing shows.
  for (const auto& cell : c.cells)
    for (int i = 0; i < 8; i++) fb[8 * cell[1] + i][cell[0]] = 0x5A;
  at(c.x0, c.y0);
  feed(c.bytes);
  EXPECT_EQ(tState.x, c.x);
  EXPECT_EQ(tState.y, c.y);
  for (const auto& cell : c.cells)
    EXPECT_EQ(cellAt(cell[0], cell[1]), glyph(static_cast<uint8_t>(cell[2])))
        << "cell (" << cell[0] << ", " << cell[1] << ")";
}

// Exactly one full row. The wrap comes with the 78th glyph, not with the character after it, so
// the cursor already stands at (0, 1).
const std::string k78(78, 'M');

// A tab is four blanks that wrap like any glyph: from (76, 9) it covers columns 76 and 77, then 0
// and 1 of row 10, and ends at x = 2. A carriage return already moves down a row, so CR LF goes
// from row 3 to row 5. In the literals, a hex escape swallows all hex digits that follow it, so
// the next character must not be one.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalSequences,
    ::testing::Values(
        CursorCase{"RowOf78WrapsToNextRow", 0, 0, k78, 0, 1, {{0, 0, 'M'}, {77, 0, 'M'}}},
        CursorCase{"LastCellWrapsToTopLeftWithoutScrolling", 77, 59, "AB", 1, 0, {{77, 59, 'A'}, {0, 0, 'B'}}},
        CursorCase{"LfKeepsColumn", 5, 3, "ab\ncd", 9, 4, {{5, 3, 'a'}, {6, 3, 'b'}, {7, 4, 'c'}, {8, 4, 'd'}}},
        CursorCase{"LfOnLastRowGoesToRowZero", 12, 59, "\n", 12, 0, {}},
        CursorCase{"CrStartsTheNextRow", 40, 7, "\rx", 1, 8, {{0, 8, 'x'}}},
        CursorCase{"CrOnLastRowGoesHome", 40, 59, "\r", 0, 0, {}},
        CursorCase{"CrLfMovesDownTwoRows", 5, 3, "\r\n", 0, 5, {}},
        CursorCase{"TabBlanksFourCells", 3, 2, "\t", 7, 2, {{3, 2, ' '}, {4, 2, ' '}, {5, 2, ' '}, {6, 2, ' '}}},
        CursorCase{"TabAcrossTheRowEnd", 76, 9, "\t", 2, 10, {{76, 9, ' '}, {77, 9, ' '}, {0, 10, ' '}, {1, 10, ' '}}},
        CursorCase{"TabFromTheLastCell", 77, 59, "\t", 3, 0, {{77, 59, ' '}, {0, 0, ' '}, {1, 0, ' '}, {2, 0, ' '}}},
        CursorCase{"BackspaceIgnored", 0, 0, "ab\b", 2, 0, {{0, 0, 'a'}, {1, 0, 'b'}}},
        CursorCase{"DelDrawsABlankAndAdvances", 4, 4, "\x7F", 5, 4, {{4, 4, 0x7F}}},
        CursorCase{"EscIsIgnoredAndTheRestDrawn", 0, 0, "\x1B[2J", 3, 0, {{0, 0, '['}, {1, 0, '2'}, {2, 0, 'J'}}},
        CursorCase{"NoBreakSpaceDrawsABlank", 8, 8, "\xA0", 9, 8, {{8, 8, 0xA0}}},
        CursorCase{
            "LatinOneDrawsFromTheSecondTable", 0, 0, "\xE9t\xE9", 3, 0, {{0, 0, 0xE9}, {1, 0, 't'}, {2, 0, 0xE9}}}),
    [](const ::testing::TestParamInfo<CursorCase>& info) { return std::string(info.param.name); });

TEST_F(Terminal, FormFeedClearsEverythingAndHomesTheCursor) {
  vidDrawFrame();
  fb[100][78] = 0xFF;  // byte 78 is cleared too
  vidMarkAllDrawn();   // (written here behind the primitives' back)
  feed("hello");
  // After "hello" the cursor is still on row 0, where a form feed that forgot to reset y would go
  // unnoticed.
  at(30, 40);
  processChar(0x0C);
  EXPECT_TRUE(fbAllZero());  // the border is not redrawn
  EXPECT_EQ(tState.x, 0);
  EXPECT_EQ(tState.y, 0);
}

TEST_F(Terminal, GlyphReplacesTheBorderInItsCell) {
  vidDrawFrame();
  // The corner cell holds both the top and the left border line. The glyph must overwrite the
  // cell, not be merged into it.
  at(0, 0);
  processChar('A');
  EXPECT_EQ(cellAt(0, 0), glyph('A'));
  at(77, 5);
  processChar(' ');
  EXPECT_EQ(cellAt(77, 5), kBlank);
  // The neighbouring cells keep the border.
  EXPECT_EQ(cellAt(77, 4), (Cell{1, 1, 1, 1, 1, 1, 1, 1}));
  // Bit 0 of byte 77 is pixel x = 77 * 8 + 7 = 623, the border's right line.
  EXPECT_EQ(cellAt(77, 6), (Cell{1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(cellAt(1, 0), (Cell{0xFF, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Terminal, AFullScreenOfTextNeverTouchesTheLastByteOfARow) {
  // The 4680 characters fill the screen exactly, and the last one wraps to (0, 0) without
  // scrolling. The codes run from 0xA1 to 0xA1 + 94 = 0xFF. As 95 is not the row length,
  // neighbouring rows differ: row 1 starts with 0xA1 + 78 = 0xEF, so a shifted row shows.
  for (int i = 0; i < 78 * 60; i++) processChar(static_cast<uint8_t>(0xA1 + i % 95));
  EXPECT_EQ(tState.x, 0);
  EXPECT_EQ(tState.y, 0);
  for (int y = 0; y < 60; y++)
    for (int x = 0; x < 78; x++)
      ASSERT_EQ(cellAt(x, y), glyph(static_cast<uint8_t>(0xA1 + (78 * y + x) % 95))) << x << "," << y;
  for (int r = 0; r < 480; r++) ASSERT_EQ(fb[r][78], 0) << "row " << r;
}

// The screen as the interpreter has always drawn it, kept apart from the
// firmware's own bookkeeping: a glyph stores its eight rows, a tab is four
// spaces, a form feed zeroes every byte.
class ScreenModel {
 public:
  ScreenModel() : fb_(expect::blank()) {}
  // Codes that match no branch, such as backspace, escape and 0x80 to 0x9F, change nothing.
  void byte(uint8_t c) {
    if ((c >= 0x20 && c <= 0x7F) || c >= 0xA0) {
      // Reads the program's own converted tables, so the model checks placement and not the shape
      // of the glyphs. The second table starts at 0xA0: 0xE9 is entry 0x49.
      put(c < 0x80 ? font8x8_basic[c] : font8x8_ext_latin[c - 0xA0]);
    } else if (c == '\t') {
      for (int i = 0; i < 4; i++) put(font8x8_basic[' ']);
    } else if (c == '\n') {
      y_ = (y_ + 1) % 60;
    } else if (c == '\r') {
      x_ = 0;
      y_ = (y_ + 1) % 60;
    } else if (c == '\f') {
      fb_ = expect::blank();
      x_ = y_ = 0;
    }
  }
  // Returned by mutable reference so that the test can repeat pixels, border and grid in the
  // model.
  expect::Framebuffer& fb() { return fb_; }
  int x() const { return x_; }
  int y() const { return y_; }

 private:
  void put(const char* rows) {
    // Rows are 79 bytes apart, not 78. The last glyph row of cell (77, 59) goes to 479 * 79 + 77 =
    // 37918, one short of the buffer's final byte.
    for (int i = 0; i < 8; i++) fb_[static_cast<size_t>(8 * y_ + i) * 79 + x_] = static_cast<uint8_t>(rows[i]);
    if (++x_ == 78) {
      x_ = 0;
      y_ = (y_ + 1) % 60;
    }
  }
  expect::Framebuffer fb_;
  int x_ = 0, y_ = 0;
};

// Returns an empty string when all bytes match. The framebuffer is walked as one flat array, so
// want must not exceed its 480 * 79 bytes. Index 7978, for example, is reported as row 100 byte
// 78.
std::string firstDifference(const expect::Framebuffer& want) {
  for (size_t i = 0; i < want.size(); i++)
    if ((&fb[0][0])[i] != want[i])
      return "row " + std::to_string(i / 79) + " byte " + std::to_string(i % 79) + ": " +
             std::to_string((&fb[0][0])[i]) + ", want " + std::to_string(want[i]);
  return "";
}

// Long random mixes of every kind of byte, with pixels, the border and the
// grid drawn in between (as the demo and the start-up do): after every form
// feed and at checkpoints the framebuffer and the cursor are the model's.
TEST_F(Terminal, DrawsExactlyWhatTheModelDrawsForLongRandomMixes) {
  // A fixed seed repeats the same sequence on each run, so a failing step number can be
  // reproduced. The state must not be zero, or the shifts and xors would stay at zero for good.
  uint64_t s = 0x9E3779B97F4A7C15ull;
  auto next = [&s](uint32_t n) {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return static_cast<uint32_t>(((s * 0x2545F4914F6CDD1Dull) >> 32) % n);
  };
  ScreenModel model;
  for (int step = 0; step < 400000; step++) {
    // Out of 1000 picks, 600 are codes 0x20 to 0x7F and 188 are from the second table. Form feeds
    // get 20, which leaves room for text to build up between clears.
    const uint32_t pick = next(1000);
    uint8_t c;
    if (pick < 20) {
      c = '\f';
    } else if (pick < 100) {
      c = '\t';
    } else if (pick < 150) {
      c = '\r';
    } else if (pick < 180) {
      c = '\n';
    } else if (pick < 190) {
      c = static_cast<uint8_t>(next(32));  // any C0 code
    } else if (pick < 200) {
      c = static_cast<uint8_t>(0x80 + next(32));  // C1: ignored
    } else if (pick < 210) {
      // Both ranges reach past the drawable area of 624 by 480. Outside it setPix must leave the
      // framebuffer alone, so the model skips those points.
      const uint16_t x = static_cast<uint16_t>(next(640)), y = static_cast<uint16_t>(next(490));
      setPix(x, y, 1);
      if (x < 624 && y < 480) expect::setPixel(model.fb(), x, y);
      continue;
    } else if (pick == 210) {
      // Drawn on both sides without moving either cursor. The continue skips the comparison, so
      // the result is judged at a later check.
      vidDrawFrame();
      expect::drawBorder(model.fb());
      continue;
    } else if (pick == 211) {
      vidDrawGrid();
      expect::drawGrid(model.fb());
      continue;
    } else if (pick < 400) {
      c = static_cast<uint8_t>(0xA0 + next(96));
    } else {
      c = static_cast<uint8_t>(0x20 + next(96));
    }
    processChar(c);
    model.byte(c);
    // Both sides have taken the byte by now. Step 0 counts as a checkpoint too.
    if (c == '\f' || step % 5000 == 0) {
      const std::string diff = firstDifference(model.fb());
      ASSERT_EQ(diff, "") << "after step " << step << " (byte 0x" << std::hex << int(c) << ")";
      ASSERT_EQ(tState.x, model.x()) << "after step " << step;
      ASSERT_EQ(tState.y, model.y()) << "after step " << step;
    }
  }
}

TEST_F(Terminal, ResetTerminalHomesTheCursorAndLeavesTheScreen) {
  // Leaves the cursor at (3, 1), with both coordinates off zero, so the reset has to change each
  // of them.
  feed("abc\rdef");
  resetTerminal();
  EXPECT_EQ(tState.x, 0);
  EXPECT_EQ(tState.y, 0);
  EXPECT_EQ(cellAt(0, 0), glyph('a'));
  EXPECT_EQ(cellAt(2, 1), glyph('f'));
}

}  // namespace
