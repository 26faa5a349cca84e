// The idle demo's banner text and how autoTyper types it: restart, the first
// and last calls, the end of the text and a restart in the middle.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "firmware_screen.h"
#include "font8x8_latin.h"
#include "main.h"
#include "terminal.h"
#include "video.h"

namespace {

// Holds the demo text against exact figures twice: as bytes, split into lines by textLines, and as
// its effect on the screen when autoTyper plays it. The text tests need no terminal. The AutoTyper
// tests share the globals fb and tState and the typing position autoTyper keeps between calls, so
// SetUp dirties the screen and cursor, and each test calls autoTyper(1) to restart before type()
// sends autoTyper(0) once per byte.
std::vector<std::string> textLines() {
  std::vector<std::string> lines;
  std::string cur;
  // The bound leaves out the closing NUL: with 635 bytes, i runs from 0 to 633.
  for (size_t i = 0; i + 1 < sizeof(string); i++) {
    if (string[i] == '\r') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += string[i];
    }
  }
  // An unfinished last line is never pushed, so without this check it would vanish from the result
  // unnoticed.
  EXPECT_TRUE(cur.empty()) << "text after the last CR";
  return lines;
}

TEST(DemoText, Is634BytesAndANul) {
  EXPECT_EQ(sizeof(string), 635u);
  EXPECT_EQ(string[634], '\0');
  // Agreement with sizeof - 1 also proves that no NUL sits inside the text.
  EXPECT_EQ(std::strlen(string), 634u);
  EXPECT_EQ(string[633], '\r');
}

TEST(DemoText, SixteenLinesOfTheRightLengthAndIndent) {
  // The lengths add up to 618; with one CR for each of the 16 lines that gives the 634 bytes.
  struct Line {
    size_t length, leadingSpaces;
  } const want[16] = {{0, 0},  {0, 0},  {58, 8}, {58, 8}, {58, 8}, {0, 0},  {0, 0},  {52, 10},
                      {71, 3}, {70, 2}, {77, 1}, {0, 0},  {0, 0},  {58, 8}, {58, 8}, {58, 8}};
  std::vector<std::string> lines = textLines();
  ASSERT_EQ(lines.size(), 16u);
  for (size_t n = 0; n < 16; n++) {
    const std::string& l = lines[n];
    EXPECT_EQ(l.size(), want[n].length) << "line " << n;
    // An empty line has no non-space character and gives npos, so its size, 0, stands in for the
    // indent.
    EXPECT_EQ(l.find_first_not_of(' ') == std::string::npos ? l.size() : l.find_first_not_of(' '),
              want[n].leadingSpaces)
        << "line " << n;
    if (!l.empty()) {
      EXPECT_NE(l.back(), ' ') << "trailing space on line " << n;
    }
  }
  const std::string stars(50, '*');
  for (size_t n : {2, 4, 13, 15}) EXPECT_EQ(lines[n].substr(8), stars) << "line " << n;
  EXPECT_EQ(lines[3].substr(8), "********** VARNOSKELD QUORVENTIL 2019 ************");
  EXPECT_EQ(lines[14].substr(8), "******************* VARNOSKELD *******************");
}

TEST(DemoText, OnlyCrAndPrintableAsciiExceptFiveLatinOneLetters) {
  struct Latin {
    size_t line, column;
    unsigned char byte;
  } const want[] = {{7, 11, 0xE9}, {7, 13, 0xE9}, {8, 46, 0xE9}, {9, 20, 0xE9}, {10, 1, 0xE7}};
  std::vector<std::string> lines = textLines();
  size_t found = 0;
  for (size_t n = 0; n < lines.size(); n++) {
    for (size_t col = 0; col < lines[n].size(); col++) {
      unsigned char b = static_cast<unsigned char>(lines[n][col]);
      if (b >= 0x20 && b <= 0x7E) continue;
      // Fatal, because a sixth such byte would index past the end of want. The entries must stay
      // in line, then column order, as found walks them in step with the text.
      ASSERT_LT(found, 5u) << "unexpected byte 0x" << std::hex << int(b);
      EXPECT_EQ(n, want[found].line);
      EXPECT_EQ(col, want[found].column);
      EXPECT_EQ(b, want[found].byte);
      found++;
    }
  }
  EXPECT_EQ(found, 5u);
  EXPECT_EQ(lines[7].substr(10, 10), "G\xE9n\xE9ration");
  // The literal is split because a hex escape swallows following hex digits: the a of "a vibre"
  // would join E7.
  EXPECT_EQ(lines[10].substr(1, 8),
            "\xE7"
            "a vibre");
}

using fwscreen::Cell;
using fwscreen::cellAt;
using fwscreen::glyph;

class AutoTyper : public ::testing::Test {
 protected:
  void SetUp() override {
    initTerminal();
    resetTerminal();
    std::memset(fb, 0x33, sizeof(fb));  // anything a restart must clear
    vidMarkAllDrawn();                  // (written behind the primitives' back)
    // Away from the origin, so that homing the cursor shows.
    at(20, 30);
  }
  static void at(int x, int y) {
    tState.x = x;
    tState.y = y;
  }
  static void type(int calls) {
    for (int i = 0; i < calls; i++) autoTyper(0);
  }
  static std::vector<uint8_t> snapshot() { return std::vector<uint8_t>(&fb[0][0], &fb[0][0] + sizeof(fb)); }
  // Builds the expected picture with the drawing primitives, then dirties fb again so a later
  // restart cannot pass on what was left here.
  static std::vector<uint8_t> borderOnly() {
    vidClearScreen();
    vidDrawFrame();
    std::vector<uint8_t> s = snapshot();
    std::memset(fb, 0x33, sizeof(fb));
    vidMarkAllDrawn();
    return s;
  }
};

TEST_F(AutoTyper, RestartClearsDrawsTheBorderHomesAndTypesNothing) {
  std::vector<uint8_t> want = borderOnly();
  autoTyper(1);
  EXPECT_EQ(snapshot(), want);
  EXPECT_EQ(tState.x, 0);
  EXPECT_EQ(tState.y, 0);
}

TEST_F(AutoTyper, FirstCallAfterRestartTypesTheLeadingCr) {
  autoTyper(1);
  std::vector<uint8_t> afterRestart = snapshot();
  type(1);
  EXPECT_EQ(tState.x, 0);
  EXPECT_EQ(tState.y, 1);
  EXPECT_EQ(snapshot(), afterRestart);
}

TEST_F(AutoTyper, WholeTextEndsAtRowSixteenAndFurtherCallsDoNothing) {
  autoTyper(1);
  type(635);  // 634 bytes and the NUL, which draws nothing
  EXPECT_EQ(tState.x, 0);
  EXPECT_EQ(tState.y, 16);
  std::vector<uint8_t> done = snapshot();
  type(1000);
  EXPECT_EQ(snapshot(), done);
  EXPECT_EQ(tState.x, 0);
  EXPECT_EQ(tState.y, 16);

  // Line n lands on row n; the longest ends at column 76 without wrapping.
  EXPECT_EQ(cellAt(76, 10), glyph('!'));
  EXPECT_EQ(cellAt(1, 10), glyph(0xE7));
  EXPECT_EQ(cellAt(11, 7), glyph(0xE9));
  EXPECT_EQ(cellAt(8, 3), glyph('*'));
  EXPECT_EQ(cellAt(57, 14), glyph('*'));
}

TEST_F(AutoTyper, LeadingSpacesBreakTheLeftBorderAndTheRightStaysWhole) {
  autoTyper(1);
  type(635);
  const Cell leftBorder{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
  const Cell rightBorder{0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
  for (int row = 1; row < 59; row++) {
    bool indented = (row >= 2 && row <= 4) || (row >= 7 && row <= 10) || (row >= 13 && row <= 15);
    EXPECT_EQ(cellAt(0, row), indented ? Cell{} : leftBorder) << "row " << row;
    EXPECT_EQ(cellAt(77, row), rightBorder) << "row " << row;
  }
}

TEST_F(AutoTyper, RestartInTheMiddleStartsOverFromTheFirstByte) {
  autoTyper(1);
  type(200);
  // Taken after the 200 calls, so the half-typed screen is gone before the restart is judged.
  std::vector<uint8_t> want = borderOnly();
  autoTyper(1);
  EXPECT_EQ(snapshot(), want);
  EXPECT_EQ(tState.x, 0);
  EXPECT_EQ(tState.y, 0);
  type(3);  // CR, CR, then the first of the eight spaces of line 2
  EXPECT_EQ(tState.x, 1);
  EXPECT_EQ(tState.y, 2);
}

TEST_F(AutoTyper, TypingAfterTheEndResumesOnlyAfterARestart) {
  autoTyper(1);
  // More than the 635 calls the text needs, so the restart comes from beyond its end.
  type(700);
  autoTyper(1);
  type(635);
  EXPECT_EQ(tState.x, 0);
  EXPECT_EQ(tState.y, 16);
  EXPECT_EQ(cellAt(76, 10), glyph('!'));
}

}  // namespace
