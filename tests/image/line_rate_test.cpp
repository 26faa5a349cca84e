// The firmware image in the emulator against the catalogue of streams that
// cost its main loop most, each sent back to back at 115200 baud for a few
// seconds: every byte is handed to the terminal, none is lost, the
// framebuffer is what the interpreter draws for the same bytes, and no
// vertical blanking interval needs more than half of its time for the work.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "firmware_screen.h"
#include "tool_run.h"
#include "worst_cases.h"

namespace {

// 8N1 at 115200 baud: 11,520 bytes a second.
constexpr size_t kBytesPerSecond = 11520;
constexpr size_t kStreamBytes = 3 * kBytesPerSecond;
// The share of a blanking interval the loop may need, leaving the rest for
// what the real chip adds to the model (wait states, cache misses, bus
// contention).
constexpr double kMostLoadPercent = 50.0;

std::vector<worst::Stream> streams() { return worst::catalogue(kStreamBytes); }

class LineRate : public ::testing::TestWithParam<size_t> {};

TEST_P(LineRate, EveryByteIsHandedOverAndDrawnWithHalfTheBlankingToSpare) {
  const toolrun::Tool emu = toolrun::emulator();
  std::string why;
  if (!toolrun::available(emu, why)) FAIL() << why;
  const worst::Stream s = streams()[GetParam()];
  ASSERT_EQ(s.bytes.size(), kStreamBytes);

  toolrun::Workdir dir;
  {
    std::ofstream f(dir.file("in.bin"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
    ASSERT_TRUE(f.good());
  }
  // Without --seconds: until the last byte has been received, and a second.
  const toolrun::Result r = dir.run(emu, "--input in.bin --report-json run.json --fb-out fb.bin");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  nlohmann::json j;
  ASSERT_NO_THROW(j = nlohmann::json::parse(toolrun::slurp(dir.file("run.json")))) << s.what;

  EXPECT_EQ(j["bytes_received"], s.bytes.size()) << s.what;
  EXPECT_EQ(j["bytes_handed"], s.bytes.size()) << s.what;
  EXPECT_EQ(j["bytes_lost"], 0u) << s.what;
  EXPECT_EQ(j["bytes_waiting"], 0u) << s.what;
  ASSERT_TRUE(j["thread_load_max_percent"].is_number()) << j;
  EXPECT_LE(j["thread_load_max_percent"].get<double>(), kMostLoadPercent)
      << s.what << ": the worst interval ended at " << j["thread_load_max_end_seconds"] << " s";
  std::printf("%s: thread load median %.2f %%, max %.2f %%; ring at most %u bytes\n", s.what.c_str(),
              j["thread_load_median_percent"].get<double>(), j["thread_load_max_percent"].get<double>(),
              j["ring_max"].get<unsigned>());

  const std::string fbFile = toolrun::slurp(dir.file("fb.bin"));
  const std::vector<uint8_t> got(fbFile.begin(), fbFile.end());
  const std::vector<uint8_t> want = fwscreen::interpreted(s.bytes);
  EXPECT_EQ(fwscreen::firstDifference(got, want), "") << s.what;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, LineRate, ::testing::Range<size_t>(0, streams().size()),
                         [](const ::testing::TestParamInfo<size_t>& i) { return streams()[i.param].name; });

}  // namespace
