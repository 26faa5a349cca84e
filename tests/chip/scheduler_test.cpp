// The time base that every model hangs on: events in time order, re-arming
// and cancelling, and periods of a clock in processor cycles.
#include <gtest/gtest.h>

#include <vector>

#include "scheduler.h"

namespace {

struct Recorder {
  std::vector<int> fired;
  std::vector<sim::Cycles> times;
};

struct Tagged {
  Recorder* rec;
  int tag;
  sim::Event event{&Tagged::fire, this};
  Tagged(Recorder* r, int t) : rec(r), tag(t) {}
  static void fire(void* ctx, sim::Cycles when) {
    auto* self = static_cast<Tagged*>(ctx);
    self->rec->fired.push_back(self->tag);
    self->rec->times.push_back(when);
  }
};

TEST(Scheduler, FiresInTimeOrderAndTiesInSchedulingOrder) {
  sim::Scheduler s;
  Recorder rec;
  Tagged a(&rec, 1), b(&rec, 2), c(&rec, 3), d(&rec, 4);
  s.schedule(a.event, 300);
  s.schedule(b.event, 100);
  s.schedule(c.event, 300);
  s.schedule(d.event, 200);
  s.runUntil(1000);
  EXPECT_EQ(rec.fired, (std::vector<int>{2, 4, 1, 3}));
  EXPECT_EQ(rec.times, (std::vector<sim::Cycles>{100, 200, 300, 300}));
  EXPECT_EQ(s.now(), 1000u);
}

TEST(Scheduler, RearmMovesAndCancelRemoves) {
  sim::Scheduler s;
  Recorder rec;
  Tagged a(&rec, 1), b(&rec, 2), c(&rec, 3);
  s.schedule(a.event, 100);
  s.schedule(b.event, 200);
  s.schedule(c.event, 300);
  s.schedule(a.event, 400);  // re-armed later: fires once, at its new time
  s.cancel(b.event);
  EXPECT_FALSE(b.event.armed());
  EXPECT_EQ(s.nextDue(), 300u);
  s.runUntil(250);
  EXPECT_TRUE(rec.fired.empty());
  EXPECT_EQ(s.now(), 250u);
  s.runUntil(1000);
  EXPECT_EQ(rec.fired, (std::vector<int>{3, 1}));
  EXPECT_EQ(s.nextDue(), sim::kNever);
}

TEST(Scheduler, EventInThePastFiresNowAndFireNextRespectsLimit) {
  sim::Scheduler s;
  Recorder rec;
  Tagged a(&rec, 1);
  s.runUntil(500);
  s.schedule(a.event, 10);
  EXPECT_EQ(s.nextDue(), 500u);
  EXPECT_FALSE(s.fireNext(499));
  EXPECT_TRUE(s.fireNext(500));
  EXPECT_EQ(rec.times, (std::vector<sim::Cycles>{500}));
}

// The runners' loop: whether anything fired (an interrupt may be pending),
// the observer after each event at its moment, and time never moved back.
TEST(Scheduler, RunUntilTellsWhetherAnythingFiredAndShowsEachEventToTheObserver) {
  sim::Scheduler s;
  Recorder rec;
  Tagged a(&rec, 1), b(&rec, 2);
  std::vector<sim::Cycles> seen;
  s.observeEvents([](void* ctx, sim::Cycles t) { static_cast<std::vector<sim::Cycles>*>(ctx)->push_back(t); }, &seen);
  s.schedule(a.event, 100);
  s.schedule(b.event, 100);
  EXPECT_FALSE(s.runUntil(99));
  EXPECT_EQ(s.now(), 99u);
  EXPECT_TRUE(s.runUntil(150));
  EXPECT_EQ(seen, (std::vector<sim::Cycles>{100, 100}));
  EXPECT_EQ(s.now(), 150u);
  EXPECT_FALSE(s.runUntil(120));  // nothing due, and no going back
  EXPECT_EQ(s.now(), 150u);
  s.observeEvents(nullptr, nullptr);
  s.schedule(a.event, 200);
  EXPECT_TRUE(s.runUntil(200));
  EXPECT_EQ(seen.size(), 2u);
}

TEST(Scheduler, PeriodsToCyclesAtEveryClockOfTheBoard) {
  struct Case {
    uint64_t periods, hz;
    sim::Cycles cycles;
  } cases[] = {
      {4000, 4'000'000, 50'400},    // 1 ms of the reset clock
      {24000, 24'000'000, 50'400},  // 1 ms of the MSI at range 9
      {50400, 50'400'000, 50'400},  // 1 ms at the final clock
      {1, 25'200'000, 2},           // one pixel clock
      {1, 4'000'000, 13},           // 12.6 cycles, rounded
  };
  for (const Case& c : cases) EXPECT_EQ(sim::periodsToCycles(c.periods, c.hz), c.cycles) << c.hz;
}

}  // namespace
