// The serial line source: 8N1 frames at the line's pace, starting only once
// the receiver listens.
#include <gtest/gtest.h>

#include <vector>

#include "scheduler.h"
#include "serial_source.h"

namespace {

using sim::Cycles;

struct Receiver {
  sim::Scheduler& sched;
  Cycles readyFrom;
  std::vector<uint8_t> bytes;
  std::vector<Cycles> times;
};

TEST(SerialSource, SendsOneFrameEveryTenBitTimesOnceTheReceiverListens) {
  struct Case {
    const char* name;
    Cycles readyFrom, startAt;
    Cycles firstFrameEnd;  // first poll that sees the receiver ready, plus one frame
    sim::SerialSource::Start start = sim::SerialSource::Start::WhenReceiverReady;
  } cases[] = {
      {"ready from reset", 0, 0, 4375},
      {"ready between two polls", 12'000, 0, 3 * 5040 + 4375},
      {"ready on a poll", 10'080, 0, 10'080 + 4375},
      {"later start, receiver ready long before", 0, 100'000, 100'000 + 4375},
      // A host already sending: from its start time, whether or not the
      // receiver listens.
      {"host sending from its start, receiver not ready", 1'000'000, 100'000, 100'000 + 4375,
       sim::SerialSource::Start::At},
      {"host sending from power-on", 1'000'000, 0, 4375, sim::SerialSource::Start::At},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Scheduler sched;
    Receiver rx{sched, c.readyFrom, {}, {}};
    const std::vector<uint8_t> text{'H', 'e', 'l', 'l', 'o', 0x00, 0xFF};
    sim::SerialSource src(
        sched, [&] { return sched.now() >= rx.readyFrom; },
        [&](uint8_t b) {
          rx.bytes.push_back(b);
          rx.times.push_back(sched.now());
        },
        text, c.startAt, sim::SerialSource::kDefaultBaud, c.start);
    EXPECT_EQ(src.frameCycles(), 4375u) << "50.4 MHz * 10 bits / 115200 baud";
    EXPECT_FALSE(src.drained());
    sched.runUntil(10 * sim::kCyclesPerSecond);
    EXPECT_EQ(rx.bytes, text);
    ASSERT_EQ(rx.times.size(), text.size());
    for (size_t i = 0; i < rx.times.size(); ++i) EXPECT_EQ(rx.times[i], c.firstFrameEnd + i * 4375) << "byte " << i;
    EXPECT_TRUE(src.drained());
    EXPECT_EQ(src.bytesSent(), text.size());
    EXPECT_EQ(src.drainedAt(), rx.times.back());
    EXPECT_EQ(sched.nextDue(), sim::kNever) << "no poll goes on after the last byte";
  }
}

// A host's rate is rarely a whole number of the board's cycles per frame:
// frame k ends where k exact frame times end, rounded once, not k rounded
// frames later (which would lock the bytes to a coarse set of phases).
TEST(SerialSource, ARateOfNoWholeNumberOfCyclesPerFrameKeepsItsExactPace) {
  constexpr uint32_t kBaud = 114913;  // 115200 baud against a board 2500 ppm fast
  sim::Scheduler sched;
  std::vector<Cycles> times;
  sim::SerialSource src(
      sched, [] { return true; }, [&](uint8_t) { times.push_back(sched.now()); }, std::vector<uint8_t>(2000, 'x'), 0,
      kBaud);
  sched.runUntil(sim::kCyclesPerSecond);
  ASSERT_EQ(times.size(), 2000u);
  for (const size_t k : {1u, 2u, 3u, 1000u, 2000u}) {
    const double exact = 10.0 * static_cast<double>(sim::kCyclesPerSecond) * static_cast<double>(k) / kBaud;
    EXPECT_NEAR(static_cast<double>(times[k - 1]), exact, 0.5) << "frame " << k;
  }
}

TEST(SerialSource, AnEmptyInputIsDrainedAtItsStart) {
  sim::Scheduler sched;
  int delivered = 0;
  sim::SerialSource src(
      sched, [] { return true; }, [&](uint8_t) { ++delivered; }, {}, 5000);
  EXPECT_TRUE(src.drained());
  EXPECT_EQ(src.drainedAt(), 5000u);
  sched.runUntil(sim::kCyclesPerSecond);
  EXPECT_EQ(delivered, 0);
}

}  // namespace
