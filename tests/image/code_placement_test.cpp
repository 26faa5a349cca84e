// Where the code lands is no part of the behaviour: the board image built
// with its code moved by a few bytes (the video handlers in SRAM2, the
// thread's code in flash) gives the same picture, the same screen, loses no
// byte and keeps the same steady timing as the image itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "paths.h"
#include "tool_run.h"

namespace {

using toolrun::Result;
using toolrun::Workdir;

struct Image {
  std::string what, path;
};

// "what=path,what=path" as the build lists the padded images.
std::vector<Image> paddedImages() {
  std::vector<Image> out;
#ifdef VGATERM_PADDED_IMAGES
  std::stringstream list(VGATERM_PADDED_IMAGES);
  for (std::string item; std::getline(list, item, ',');) {
    const size_t eq = item.find('=');
    out.push_back({item.substr(0, eq), item.substr(eq + 1)});
  }
#endif
  return out;
}

// The hardest input for the picture at the full line rate: rows of text and
// tabs, lines that wrap, and form feeds, so that the thread is busy in every
// blanking interval.
std::string hardInput() {
  std::string text;
  for (int page = 0; page < 3; ++page) {
    for (int line = 0; line < 70; ++line) {
      text += "\t";
      for (int i = 0; i < 20 + (line * 7) % 70; ++i) text += static_cast<char>('!' + (page * 31 + line + i) % 94);
      text += "\r";
    }
    text += "\f";
  }
  text += "the end\r";
  return text;
}

struct Verdicts {
  int status = -1;
  std::string picture, framebuffer;
  nlohmann::json report;
};

Verdicts runImage(const Workdir& w, const Image& image, const std::string& tag) {
  Verdicts v;
  const std::string png = w.file(tag + ".png"), fb = w.file(tag + ".bin"), json = w.file(tag + ".json");
  // The host locked to the board's clock: only the code's placement differs
  // between the runs. (With the two clocks apart, the serial channel's
  // handler also meets line events at phases that drift; that is the
  // business of the runs with the host off the board's rate.)
  const Result r = w.run(toolrun::emulatorWith(image.path),
                         "--host-baud 115200 --board-clock-ppm 0 --input in.txt --png " + toolrun::quote(png) +
                             " --fb-out " + toolrun::quote(fb) + " --report-json " + toolrun::quote(json));
  v.status = r.status;
  EXPECT_EQ(r.status, 0) << image.what << ": " << r.err;
  v.picture = toolrun::slurp(png);
  v.framebuffer = toolrun::slurp(fb);
  v.report = nlohmann::json::parse(toolrun::slurp(json), nullptr, false);
  EXPECT_FALSE(v.report.is_discarded()) << image.what << ": the report is no JSON";
  return v;
}

}  // namespace

TEST(CodePlacement, PaddedImagesGiveThePictureScreenBytesAndTimingVerdictsOfTheImage) {
  const std::vector<Image> padded = paddedImages();
  if (padded.empty()) GTEST_SKIP() << "arm-none-eabi-gcc was not found: no padded image was built";
  const Image plain{"no padding", testpaths::firmwareElf()};
  std::string why;
  if (!toolrun::available(toolrun::emulatorWith(plain.path), why)) FAIL() << why;
  Workdir w;
  const std::string text = hardInput();
  w.write("in.txt", text);

  std::vector<Image> images{plain};
  images.insert(images.end(), padded.begin(), padded.end());
  std::vector<Verdicts> got;
  for (size_t i = 0; i < images.size(); ++i) got.push_back(runImage(w, images[i], "run" + std::to_string(i)));

  for (size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(images[i].what);
    const Verdicts& v = got[i];
    ASSERT_EQ(v.status, 0);
    ASSERT_TRUE(v.report.is_object());
    const nlohmann::json& r = v.report;
    // The screen and the picture: the same as the image's, byte for byte.
    EXPECT_FALSE(v.picture.empty());
    EXPECT_TRUE(v.picture == got[0].picture) << "the monitor's picture differs";
    EXPECT_EQ(v.framebuffer.size(), 480u * 79u);
    EXPECT_TRUE(v.framebuffer == got[0].framebuffer) << "the framebuffer differs";
    // Every byte arrived and was handed to the terminal.
    EXPECT_EQ(r.at("bytes_received").get<uint64_t>(), text.size());
    EXPECT_EQ(r.at("bytes_handed").get<uint64_t>(), text.size());
    EXPECT_EQ(r.at("bytes_lost").get<uint64_t>(), 0u);
    EXPECT_FALSE(r.at("hard_fault").get<bool>());
    // A steady picture wherever the code lands: no row late but the first
    // after reset (the full start), every other row starting within two
    // pixel clocks of the others, and the frame event's handler ending well
    // before the window's first line event. The margin itself is a figure,
    // not a verdict: a store more or less in the start-up code moved it by a
    // cycle between paddings (120 and 119), so only its bound is held.
    EXPECT_EQ(r.at("rows_late_by_cause"), (nlohmann::json{{"full start (first row after reset)", 1}}))
        << r.at("rows_late_by_cause").dump();
    ASSERT_TRUE(r.at("row_start_spread_pclk").is_number());
    const int64_t spread = r.at("row_start_spread_pclk").get<int64_t>();
    EXPECT_LE(spread, 2);
    // Nor does the spread grow with the code's place, but for one cause that
    // the code's place does not choose: with the host locked to the board's
    // clock, where the bytes fall against the lines is set by how long the
    // start-up took, and a receive transfer in progress at a row's first
    // request holds that row by up to 2 pixel clocks (the report counts
    // those rows apart). A store less in the start-up code gave one padding
    // 117 such rows and a spread of 2 against the image's 0.
    const int64_t held = r.at("dma_port_hold_max_pclk").get<int64_t>();  // 0 when no row was held
    EXPECT_LE(spread, std::max(got[0].report.at("row_start_spread_pclk").get<int64_t>(), held))
        << "rows held by the DMA port: " << r.at("rows_held_by_dma_port").dump();
    ASSERT_TRUE(r.at("frame_event_margin_min_cycles").is_number());
    EXPECT_GE(r.at("frame_event_margin_min_cycles").get<int64_t>(), 60);
    RecordProperty("margin_" + std::to_string(i), r.at("frame_event_margin_min_cycles").dump());
  }
}
