// Framebuffer layout and the drawing primitives: bit order, bounds, and the
// border and grid patterns checked byte by byte.
#include <gtest/gtest.h>

#include <cstring>

#include "video.h"

namespace {

constexpr int kRows = 480;
constexpr int kRowBytes = 79;

// Written behind the primitives' back, so the record is told.
void fillFb(uint8_t value) {
  std::memset(fb, value, sizeof(fb));
  vidMarkAllDrawn();
}

size_t countNonZero() {
  size_t n = 0;
  for (int r = 0; r < kRows; r++)
    for (int b = 0; b < kRowBytes; b++) n += fb[r][b] != 0;
  return n;
}

TEST(VideoLayout, FramebufferIs480RowsOf79BytesWithNoGaps) {
  EXPECT_EQ(sizeof(fb), 37920u);
  EXPECT_EQ(&fb[1][0] - &fb[0][0], 79);
  EXPECT_EQ(framep, &fb[0][0]);
  EXPECT_EQ(curlinep, &fb[0][0]);
}

TEST(SetPix, CoordinatesOutsideTheDrawableAreaChangeNothing) {
  struct Case {
    uint16_t x, y;
  } cases[] = {{624, 0}, {631, 10}, {0, 480}, {623, 480}, {65535, 65535}, {65535, 0}, {0, 65535}};
  for (const Case& c : cases) {
    setPix(c.x, c.y, 1);
    EXPECT_EQ(countNonZero(), 0u) << "setPix(" << c.x << ", " << c.y << ")";
  }
}

TEST(SetPix, LightsTheBitOfThePixelMostSignificantBitLeftmost) {
  struct Case {
    uint16_t x, y;
    int row, byte;
    uint8_t bit;
  } cases[] = {
      {0, 0, 0, 0, 0x80},    {7, 0, 0, 0, 0x01},        {8, 1, 1, 1, 0x80},        {13, 2, 2, 1, 0x04},
      {621, 5, 5, 77, 0x04}, {623, 479, 479, 77, 0x01}, {300, 240, 240, 37, 0x08},
  };
  for (const Case& c : cases) {
    fillFb(0);
    setPix(c.x, c.y, 1);
    EXPECT_EQ(fb[c.row][c.byte], c.bit) << "setPix(" << c.x << ", " << c.y << ")";
    EXPECT_EQ(countNonZero(), 1u) << "setPix(" << c.x << ", " << c.y << ") touched another byte";
  }
}

TEST(SetPix, AnyNonZeroValueLightsAndZeroClearsOnlyThatPixel) {
  setPix(10, 3, 2);
  EXPECT_EQ(fb[3][1], 0x20);
  setPix(11, 3, -1);
  EXPECT_EQ(fb[3][1], 0x30);

  fillFb(0xFF);
  setPix(10, 3, 0);
  EXPECT_EQ(fb[3][1], 0xDF);
  EXPECT_EQ(fb[3][0], 0xFF);
  EXPECT_EQ(fb[3][2], 0xFF);
  setPix(10, 3, 0);  // clearing a dark pixel keeps it dark
  EXPECT_EQ(fb[3][1], 0xDF);
}

TEST(VidClearScreen, ZeroesEveryByteIncludingTheLastOfEachRow) {
  fillFb(0xA5);
  vidClearScreen();
  EXPECT_EQ(countNonZero(), 0u);
}

// The clear zeroes only what the record names: whatever the primitives
// lit, in any band and as far right as it reaches (the clear's narrow,
// row-by-row and whole-band ways), must be gone, and a clear of a black
// screen stays black.
TEST(VidClearScreen, ZeroesWhatTheDrawingPrimitivesLitAndNothingIsLeft) {
  struct Case {
    const char* what;
    void (*draw)();
  } cases[] = {
      {"one pixel at the top left", [] { setPix(0, 0, 1); }},
      {"a pixel at the right edge of the last row", [] { setPix(623, 479, 1); }},
      {"pixels reaching byte 3, 4, 15, 63, 64 and 77 of bands 0 to 5",
       [] {
         const int bytes[] = {3, 4, 15, 63, 64, 77};
         for (int b = 0; b < 6; b++)
           for (int row = 0; row < 8; row++)
             setPix(static_cast<uint16_t>(8 * bytes[b] + 7), static_cast<uint16_t>(8 * b + row), 1);
       }},
      {"a pixel in every band, each further right",
       [] {
         for (int band = 0; band < 60; band++)
           setPix(static_cast<uint16_t>(band * 10), static_cast<uint16_t>(band * 8 + band % 8), 1);
       }},
      {"the frame", vidDrawFrame},
      {"the grid", vidDrawGrid},
      {"the start-up pattern",
       [] {
         vidDrawFrame();
         vidDrawGrid();
       }},
  };
  for (const Case& c : cases) {
    vidClearScreen();
    c.draw();
    EXPECT_GT(countNonZero(), 0u) << c.what;
    vidClearScreen();
    EXPECT_EQ(countNonZero(), 0u) << c.what;
    vidClearScreen();
    EXPECT_EQ(countNonZero(), 0u) << c.what << ", cleared twice";
  }
}

TEST(VidClearScreen, ZeroesEverythingAfterWritesTheRecordWasToldOf) {
  vidClearScreen();
  fb[100][78] = 0xFF;  // byte 78 and a band nothing was drawn in
  fb[479][0] = 0x01;
  vidMarkAllDrawn();
  vidClearScreen();
  EXPECT_EQ(countNonZero(), 0u);
}

TEST(VidDrawFrame, LightsAOnePixelBorderAroundTheDrawableArea) {
  fillFb(0x5A);
  vidClearScreen();
  vidDrawFrame();
  for (int r = 0; r < kRows; r++) {
    for (int b = 0; b < kRowBytes; b++) {
      uint8_t want;
      if (b == 78)
        want = 0x00;
      else if (r == 0 || r == 479)
        want = 0xFF;
      else if (b == 0)
        want = 0x80;
      else if (b == 77)
        want = 0x01;
      else
        want = 0x00;
      ASSERT_EQ(fb[r][b], want) << "row " << r << " byte " << b;
    }
  }
}

TEST(VidDrawGrid, LightsLinesEvery16PixelsWithoutTheFarEdges) {
  vidClearScreen();
  vidDrawGrid();
  for (int r = 0; r < kRows; r++) {
    for (int b = 0; b < kRowBytes; b++) {
      uint8_t want;
      if (b == 78)
        want = 0x00;
      else if (r % 16 == 0)
        want = 0xFF;
      else
        want = (b % 2 == 0) ? 0x80 : 0x00;
      ASSERT_EQ(fb[r][b], want) << "row " << r << " byte " << b;
    }
  }
}

TEST(VidDrawGrid, AddsToWhatIsThereLikeTheStartUpPattern) {
  vidDrawFrame();
  vidDrawGrid();
  // The frame supplies the right and bottom edges that the grid lacks.
  EXPECT_EQ(fb[479][40], 0xFF);
  EXPECT_EQ(fb[477][77], 0x01);
  EXPECT_EQ(fb[477][76], 0x80);
  EXPECT_EQ(fb[464][77], 0xFF);
  EXPECT_EQ(fb[1][0], 0x80);
  EXPECT_EQ(fb[1][1], 0x00);
  for (int r = 0; r < kRows; r++) ASSERT_EQ(fb[r][78], 0) << "row " << r;
}

}  // namespace
