// Reception that nothing can stop for good, on the firmware image in the
// emulator with the USART's own overrun rule (a set ORE keeps every later
// frame out of RDR until software clears it):
//  - a host already sending at full rate when the board is switched on: the
//    bytes before reception starts are lost and counted, every byte after
//    it reaches the terminal;
//  - a receive DMA that is held for a while (a starved channel): the bytes
//    of that while are lost, reception goes on afterwards;
//  - the logic-level port with nothing connected: its open input picks up
//    noise, which the pull-up keeps out of the ring.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emulator.h"
#include "firmware_screen.h"
#include "floating_line.h"
#include "paths.h"
#include "report.h"
#include "serial_source.h"
#include "tool_run.h"

namespace {

constexpr sim::Cycles kSecond = sim::kCyclesPerSecond;

#define REQUIRE_FIRMWARE()                                                                           \
  do {                                                                                               \
    if (!toolrun::exists(testpaths::firmwareElf()))                                                  \
      FAIL() << testpaths::firmwareElf() << " is missing: build the board preset first";             \
  } while (0)

// Printable text in lines of 60, ended by CR, each byte telling its place.
std::vector<uint8_t> text(size_t n) {
  std::vector<uint8_t> out;
  for (size_t i = 0; out.size() < n; ++i) out.push_back(i % 61 == 60 ? '\r' : static_cast<uint8_t>('!' + i % 89));
  return out;
}

std::vector<uint8_t> concat(const std::vector<uint8_t>& a, size_t from, size_t to) {
  return std::vector<uint8_t>(a.begin() + static_cast<long>(from), a.begin() + static_cast<long>(to));
}

struct Board {
  emu::ElfImage image;
  std::unique_ptr<emu::Emulator> emu;
  std::unique_ptr<sim::SerialSource> usb;
  explicit Board(std::vector<uint8_t> usbBytes, sim::SerialSource::Start start) {
    std::string error;
    EXPECT_TRUE(emu::loadElf(testpaths::firmwareElf(), image, error)) << error;
    emu = std::make_unique<emu::Emulator>(image);
    usb = std::make_unique<sim::SerialSource>(emu->board().sched, emu->board().usart2, std::move(usbBytes), 0,
                                              sim::SerialSource::kDefaultBaud, start);
  }
  std::vector<uint8_t> fb() {
    std::vector<uint8_t> out;
    EXPECT_TRUE(emu->framebuffer(out));
    return out;
  }
  // Runs in small steps until `done` holds; the number of frames the host
  // had sent by then.
  template <class Done>
  size_t runUntilSeen(sim::Cycles limit, Done done) {
    while (emu->now() < limit && !done()) EXPECT_EQ(emu->runUntil(emu->now() + 500), emu::StopReason::TimeLimit);
    return usb->bytesSent();
  }
  uint64_t handed() {
    emu->stats().sampleRing();
    return emu->stats().bytesHanded();
  }
};

TEST(Reception, AHostSendingFromPowerOnLosesOnlyWhatCameBeforeReceptionStarted) {
  REQUIRE_FIRMWARE();
  const std::vector<uint8_t> input = text(17280);  // 1.5 s of the line
  Board b(input, sim::SerialSource::Start::At);
  // The moment reception starts (the DMA request enabled), to within a
  // fraction of a frame: the frames sent until then are the ones lost.
  sim::UsartModel& usart = b.emu->board().usart2;
  const size_t before = b.runUntilSeen(kSecond, [&] { return usart.receiverReady(); });
  ASSERT_TRUE(usart.receiverReady());
  ASSERT_GT(before, 4000u) << "the host sent for most of the start-up";
  ASSERT_LT(before, 6000u);
  ASSERT_EQ(b.emu->runUntil(2 * kSecond), emu::StopReason::TimeLimit);
  ASSERT_TRUE(b.usb->drained());

  // Every byte from then on reached the terminal, in order: the screen is
  // what the interpreter draws for them. The step may have ended one frame
  // after the request was enabled.
  const std::vector<uint8_t> fb = b.fb();
  const bool fromBefore = fb == fwscreen::interpreted(concat(input, before, input.size()));
  const bool fromOneEarlier = fb == fwscreen::interpreted(concat(input, before - 1, input.size()));
  EXPECT_TRUE(fromBefore || fromOneEarlier)
      << fwscreen::firstDifference(fb, fwscreen::interpreted(concat(input, before, input.size())));
  const size_t lost = fromBefore ? before : before - 1;
  EXPECT_EQ(b.handed(), input.size() - lost);

  // The report counts them: lost before reception, and at the pin.
  const emu::RunFigures r = b.emu->figures(b.usb->bytesSent(), emu::StopReason::TimeLimit);
  std::ostringstream text;
  emu::writeReport(text, r);
  EXPECT_NE(text.str().find("USART2: 17280 bytes received, " + std::to_string(input.size() - lost) +
                            " handed to the terminal, " + std::to_string(lost) + " lost, 0 waiting"),
            std::string::npos)
      << text.str();
  const sim::UsartModel::LineCounts& line = usart.lineCounts();
  EXPECT_EQ(line.frames, input.size());
  EXPECT_EQ(line.receiverOff + line.overruns + 1, lost) << "and one flushed when reception started";
  EXPECT_GT(line.receiverOff, 4000u) << "before the port was enabled";
  EXPECT_GT(line.overruns, 500u) << "while it was enabled without a reader";
}

TEST(Reception, GoesOnAfterTheReceiveDmaWasHeldAndLosesOnlyWhatCameMeanwhile) {
  REQUIRE_FIRMWARE();
  const std::vector<uint8_t> input = text(17280);
  Board b(input, sim::SerialSource::Start::WhenReceiverReady);
  sim::Board& board = b.emu->board();
  ASSERT_EQ(b.emu->runUntil(kSecond * 8 / 10), emu::StopReason::TimeLimit);
  ASSERT_GT(b.handed(), 1000u);
  // The channel stops answering USART2 for 0.1 s (its request selection
  // moved elsewhere, as a channel starved by others would): RDR stays
  // unread while about 1150 frames come in.
  const uint32_t cselr = sim::blocks::kDma1.addr("CSELR");
  uint32_t select = 0;
  ASSERT_TRUE(board.bus.read(cselr, 4, select));
  const size_t heldFrom = b.usb->bytesSent();
  board.bus.write(cselr, select & ~(0xFu << 20), 4);
  ASSERT_EQ(b.emu->runUntil(kSecond * 9 / 10), emu::StopReason::TimeLimit);
  const size_t heldTo = b.usb->bytesSent();
  board.bus.write(cselr, select, 4);
  ASSERT_GT(heldTo - heldFrom, 1000u);
  ASSERT_EQ(b.emu->runUntil(b.usb->drainedAt() == sim::kNever ? 3 * kSecond : 3 * kSecond),
            emu::StopReason::TimeLimit);
  ASSERT_TRUE(b.usb->drained());

  // What came before the hold and after it is on the screen in order; of
  // the frames of the hold only the last, still in RDR, was taken.
  std::vector<uint8_t> kept = concat(input, 0, heldFrom);
  kept.push_back(input[heldTo - 1]);
  const std::vector<uint8_t> after = concat(input, heldTo, input.size());
  kept.insert(kept.end(), after.begin(), after.end());
  const std::vector<uint8_t> want = fwscreen::interpreted(kept);
  EXPECT_EQ(fwscreen::firstDifference(b.fb(), want), "");
  EXPECT_EQ(b.handed(), kept.size());
  EXPECT_EQ(board.usart2.lineCounts().overruns, heldTo - heldFrom - 1);
}

// USART1's RX pin with nothing wired to it, with the firmware's pull-up and
// with the pull taken off by a debugger after start-up.
TEST(Reception, AnOpenLogicLevelInputMakesNoRingTrafficWhilePulledUp) {
  REQUIRE_FIRMWARE();
  for (bool pulled : {true, false}) {
    SCOPED_TRACE(pulled ? "pulled up" : "pull taken off");
    Board b({}, sim::SerialSource::Start::WhenReceiverReady);
    sim::Board& board = b.emu->board();
    sim::FloatingLine open(board.sched, board.gpioA, sim::kUsart1RxPin, board.usart1, 7);
    ASSERT_EQ(b.emu->runUntil(kSecond), emu::StopReason::TimeLimit);
    ASSERT_EQ(board.gpioA.pull(10), sim::GpioModel::kPullUp) << "the firmware pulls PA10 up";
    if (!pulled) {
      const uint32_t pupdr = sim::blocks::kGpioA.addr("PUPDR");
      uint32_t v = 0;
      ASSERT_TRUE(board.bus.read(pupdr, 4, v));
      board.bus.write(pupdr, v & ~(3u << 20), 4);
    }
    ASSERT_EQ(b.emu->runUntil(4 * kSecond), emu::StopReason::TimeLimit);
    uint32_t count = 0;
    ASSERT_TRUE(board.bus.read(sim::blocks::kDma1.addr("CNDTR5"), 4, count));
    const auto& handlers = b.emu->stats().handlerCycles();
    const int channel5 = 16 + sim::blocks::kDma1.irq("DMA1_Channel5");
    const uint64_t laps = handlers.count(channel5) ? handlers.at(channel5).count() : 0;
    const sim::UsartModel::LineCounts& line = board.usart1.lineCounts();
    if (pulled) {
      EXPECT_EQ(open.glitches(), 0u);
      EXPECT_EQ(line.frames, 0u);
      EXPECT_EQ(count, 256u) << "nothing stored in the CMOS ring";
      EXPECT_EQ(laps, 0u);
      continue;
    }
    // About 500 glitches a second for 3 s: garbage in the ring, a lap every
    // 256, with framing errors and noise among them; reception never stops.
    EXPECT_GT(open.glitches(), 1000u);
    EXPECT_EQ(line.frames, open.glitches());
    EXPECT_GT(line.framing, 0u);
    EXPECT_GT(line.noise, 0u);
    EXPECT_GE(laps, 3u);
    EXPECT_NE(count, 256u);
  }
}

}  // namespace
