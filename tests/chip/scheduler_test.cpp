// The time base and the address map that every model hangs on.
#include <gtest/gtest.h>

#include <vector>

#include "bus.h"
#include "scheduler.h"
#include "stm32l432_blocks.h"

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

class Block : public sim::Peripheral {
 public:
  Block(const char* name, uint32_t base, uint32_t size) : Peripheral(name, base, size) {}
  uint32_t read(uint32_t offset, unsigned) override { return offset; }
  void write(uint32_t offset, uint64_t value, unsigned) override { last = {offset, value}; }
  struct {
    uint32_t offset;
    uint64_t value;
  } last{};
};

TEST(Bus, RoutesByAddressAndRefusesUnclaimed) {
  sim::Bus bus;
  using sim::blocks::kNvic;
  using sim::blocks::kRcc;
  using sim::blocks::kSpi1;
  Block rcc("RCC", kRcc.base, kRcc.size), nvic("NVIC", kNvic.base, kNvic.size), spi("SPI1", kSpi1.base, kSpi1.size);
  bus.attach(rcc);
  bus.attach(nvic);
  bus.attach(spi);
  uint32_t v = 0;
  ASSERT_TRUE(bus.read(kRcc.base + 8, 4, v));
  EXPECT_EQ(v, 8u);
  ASSERT_TRUE(bus.write(kNvic.base + 0xE00, 0x1234, 4));  // STIR, in the block's last page
  EXPECT_EQ(nvic.last.offset, 0xE00u);
  EXPECT_EQ(bus.find(kSpi1.base + 0xC), &spi);
  EXPECT_EQ(bus.find(kSpi1.base + kSpi1.size), nullptr);  // one past SPI1
  EXPECT_EQ(bus.find(sim::blocks::kTim2.base), nullptr);  // no block attached there
  EXPECT_EQ(bus.find(kNvic.base - 0x100), nullptr);
  EXPECT_FALSE(bus.read(0x50000000, 4, v));
}

}  // namespace
