// The picture holds still on the firmware image in the emulator whatever a
// real board brings: a host whose clock is off the board's, the phase at
// which the tick happens to run when the video starts, and a chip whose
// uncertain costs (bus bridges, write buffer, DMA start and port, wake-up,
// exception entry and return, flash caches flushed at random events) lie
// anywhere within their ranges or all at the top. At the full line rate of
// the catalogue's hardest streams, every run keeps each row but the first
// after reset on time (but for DMA arbitration), starts all rows within
// what DMA arbitration gives (kMostRowSpread, 4 pixel clocks) of each other,
// ends the frame event's handler 60 cycles or more before the window's first
// line event, hands every byte over and draws what the interpreter draws.
// The figures are the emulator's report, read back from its JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "emulator.h"
#include "firmware_screen.h"
#include "paths.h"
#include "report.h"
#include "serial_source.h"
#include "worst_cases.h"

namespace {

using json = nlohmann::json;

constexpr sim::Cycles kSecond = sim::kCyclesPerSecond;
constexpr size_t kStreamBytes = 6000;  // half a second at the full rate: 23 laps of the ring
constexpr int kTickPhases = 20;        // across the line (below)
constexpr int kSeeds = 50;
constexpr int64_t kLeastFrameMargin = 60;
// What DMA arbitration alone can give: a receive transfer from USART2 (on
// APB1 at HCLK/2) that holds the DMA controller's one master port when a
// row's request, through its synchronisation, asks for it delays the row
// by what is left of the transfer, on the worst chip of the cost table
// (the port's overhead and the APB1 access at their tops), in pixel clocks
// of two cycles, rounded up.
const uint64_t kMostRowSpread = [] {
  emu::CostSpread worst = emu::CostSpread::worst();
  const emu::ChipCosts chip = emu::ChipCosts::draw(worst);
  const uint64_t cycles = chip.dmaPortOverhead + chip.apbAccess(2, 0) - sim::SpiModel::kDmaRequestCycles;
  return (cycles + 1) / 2;
}();

struct HostRate {
  const char* name;
  double offset;  // of the host's rate from 115200 baud; the board's clock is the default's
};
const HostRate kRates[] = {{"Minus3Percent", -0.03},     {"Minus1Percent", -0.01}, {"MinusATenthPercent", -0.001},
                           {"PlusATenthPercent", 0.001}, {"Plus1Percent", 0.01},   {"Plus3Percent", 0.03}};

// One run: the image from reset with `bytes` sent back to back from when the
// receiver listens. When the firmware starts placing the tick, SysTick's
// next interrupt is put `tickOffset` cycles on, as a different start-up
// path would leave it. Returns the report as JSON, parsed back from text.
json runImage(const emu::ElfImage& image, const std::vector<uint8_t>& bytes, uint32_t baud, sim::Cycles tickOffset,
              const emu::CostSpread& spread, std::vector<uint8_t>& fb) {
  emu::Emulator e(image, emu::CycleModel::Board);
  EXPECT_TRUE(e.ok()) << e.error();
  e.setCostSpread(spread);
  const emu::ElfSymbol* place = image.symbol("vidPlaceTick");
  EXPECT_NE(place, nullptr) << "the firmware places the tick in vidPlaceTick";
  bool moved = false;
  if (place) e.probe().onceAt(place->value, [&] { moved = e.board().systick.placeNextWrap(e.now() + tickOffset); });
  sim::SerialSource usb(e.board().sched, e.board().usart2, bytes, 0, baud);
  const emu::StopReason stop = e.runUntil(2 * kSecond);
  EXPECT_EQ(stop, emu::StopReason::TimeLimit) << e.stopMessage(stop);
  EXPECT_TRUE(moved) << "the tick was not moved before the firmware's placement";
  EXPECT_TRUE(usb.drained());
  EXPECT_TRUE(e.framebuffer(fb));
  std::ostringstream out;
  emu::writeReportJson(out, e.figures(usb.bytesSent(), stop));
  json j;
  EXPECT_NO_THROW(j = json::parse(out.str()));
  return j;
}

class SteadyPicture : public ::testing::TestWithParam<size_t> {};

TEST_P(SteadyPicture, NoRowMovesWhateverTheTickPhaseAndTheChipsUncertainCosts) {
  struct stat st;
  if (stat(testpaths::firmwareElf(), &st) != 0)
    FAIL() << testpaths::firmwareElf() << " is missing: build the board preset first";
  emu::ElfImage image;
  std::string error;
  ASSERT_TRUE(emu::loadElf(testpaths::firmwareElf(), image, error)) << error;

  const size_t r = GetParam();
  const HostRate& rate = kRates[r];
  const uint32_t baud = sim::hostBaudOnTheBoard(static_cast<uint32_t>(std::lround(115200.0 * (1.0 + rate.offset))),
                                                sim::kDefaultBoardClockPpm);
  const std::vector<worst::Stream> streams = worst::catalogue(kStreamBytes);
  // Each rate runs every tick phase once, with its own seed (the six rates
  // together go through all 50 seeds), and once more on the pessimistic chip.
  for (int k = 0; k <= kTickPhases; ++k) {
    const bool worstChip = k == kTickPhases;
    const int run = static_cast<int>(r) * (kTickPhases + 1) + k;
    const uint64_t seed = 1 + static_cast<uint64_t>(run % kSeeds);
    // The tick's two phases are half a line apart, so 20 phases 40 cycles
    // apart across half a line cover the line; each rate's are shifted by
    // another 7 cycles, so that together they fall every 7 cycles or less.
    const sim::Cycles tickOffset =
        static_cast<sim::Cycles>((worstChip ? 7 : k) * (800 / kTickPhases) + 7 * static_cast<int>(r));
    const worst::Stream& s = streams[static_cast<size_t>(run) % streams.size()];
    SCOPED_TRACE(std::string(rate.name) + ", tick " + std::to_string(tickOffset) + " cycles on, " +
                 (worstChip ? std::string("worst costs") : "cost seed " + std::to_string(seed)) + ", " + s.what);
    std::vector<uint8_t> fb;
    const json j = runImage(image, s.bytes, baud, tickOffset,
                            worstChip ? emu::CostSpread::worst() : emu::CostSpread::seeded(seed), fb);
    ASSERT_TRUE(j.is_object());

    // No row is late but the first after reset (the full start). A row may
    // still wait for what DMA arbitration gives (a receive transfer holding
    // the DMA controller's one master port when the row's first transfer is
    // asked for): the report counts those apart, and that, and nothing else,
    // is what the row start spread bounds.
    const json& late = j.at("rows_late_by_cause");
    ASSERT_TRUE(late.is_object());
    EXPECT_EQ(late, (json{{"full start (first row after reset)", 1}})) << late;
    EXPECT_EQ(j.at("rows_late").get<uint64_t>(), 1u);
    ASSERT_TRUE(j.at("row_start_spread_pclk").is_number_unsigned()) << j.at("row_start_spread_pclk");
    EXPECT_LE(j.at("row_start_spread_pclk").get<uint64_t>(), kMostRowSpread) << j.at("rows_late_by_pclk");
    EXPECT_LE(j.at("dma_port_hold_max_pclk").get<uint64_t>(), kMostRowSpread);
    ASSERT_TRUE(j.at("frame_event_margin_min_cycles").is_number_integer());
    EXPECT_GE(j.at("frame_event_margin_min_cycles").get<int64_t>(), kLeastFrameMargin);
    ASSERT_TRUE(j.at("rows").is_number_unsigned());
    EXPECT_GT(j.at("rows").get<uint64_t>(), 80u * 480u) << "the video ran for most of the run";

    // Nothing lost, and the picture is the interpreter's.
    EXPECT_EQ(j.at("bytes_received").get<uint64_t>(), s.bytes.size());
    EXPECT_EQ(j.at("bytes_handed").get<uint64_t>(), s.bytes.size());
    EXPECT_EQ(j.at("bytes_lost").get<uint64_t>(), 0u);
    EXPECT_EQ(fwscreen::firstDifference(fb, fwscreen::interpreted(s.bytes)), "");
    if (HasFailure()) return;  // the first run that fails tells enough
  }
}

INSTANTIATE_TEST_SUITE_P(HostRates, SteadyPicture, ::testing::Range<size_t>(0, std::size(kRates)),
                         [](const ::testing::TestParamInfo<size_t>& i) { return std::string(kRates[i.param].name); });

}  // namespace
