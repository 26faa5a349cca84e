// --frames from the outside: one picture per completed frame, numbered from 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "expected_screen.h"
#include "tool_run.h"

namespace {

using toolrun::Tool;

class ToolsFrames : public ::testing::TestWithParam<Tool> {};

TEST_P(ToolsFrames, APictureOfEveryCompletedFrameEachShowingTheTestPattern) {
  std::string why;
  if (!toolrun::available(GetParam(), why)) GTEST_SKIP() << why;
  toolrun::Workdir dir;
  // 0.2 s of video: twelve frame periods of 16.67 ms.
  const std::string seconds = std::to_string(GetParam().videoStart + 0.2);
  const toolrun::Result r = dir.run(GetParam(), "--frames out/frames --seconds " + seconds + " --png last.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("out/frames")))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_GE(names.size(), 10u);
  EXPECT_LE(names.size(), 13u);
  const expect::Framebuffer pattern = expect::testPattern();
  const std::vector<uint8_t> want = expect::pictureOf(pattern.data());
  for (size_t i = 0; i < names.size(); ++i) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "frame-%06zu.png", i + 1);
    ASSERT_EQ(names[i], expected) << "frames are numbered from 1 without gaps, nothing else in the folder";
    const std::vector<uint8_t> pic = toolrun::readPicture(dir.file("out/frames/" + names[i]));
    ASSERT_EQ(pic.size(), want.size());
    // The first row of the very first window goes out late: the pixel
    // shifter and its DMA channel are first started in that row's line
    // event. On the board's timing the second row is late too: the first
    // row-complete handler runs from a cold flash cache. From the third row
    // on, the first frame is whole.
    const size_t from = i == 0 ? (GetParam().name == std::string("emu") ? 2 * 640 : 640) : 0;
    ASSERT_TRUE(std::equal(pic.begin() + from, pic.end(), want.begin() + from))
        << names[i] << ": " << expect::describeDifference(pic, want, 640);
  }
  // The last file is the frame that --png writes too.
  if (!names.empty()) {
    EXPECT_EQ(toolrun::slurp(dir.file("out/frames/" + names.back())), toolrun::slurp(dir.file("last.png")));
  }
}

TEST_P(ToolsFrames, AFolderThatCannotBeMadeFailsBeforeTheRun) {
  std::string why;
  if (!toolrun::available(GetParam(), why)) GTEST_SKIP() << why;
  toolrun::Workdir dir;
  std::ofstream(dir.file("plain-file")) << "not a folder";
  const toolrun::Result r = dir.run(GetParam(), "--frames plain-file/frames --seconds 0.1 --png out.png");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("plain-file/frames"), std::string::npos) << r.err;
  EXPECT_FALSE(toolrun::exists(dir.file("out.png")));
}

INSTANTIATE_TEST_SUITE_P(Runners, ToolsFrames, ::testing::ValuesIn(toolrun::runners()),
                         [](const auto& info) { return toolrun::toolName(info.param); });

}  // namespace
