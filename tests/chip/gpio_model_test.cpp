// GPIO port registers: the output latch through ODR/BSRR/BRR, what IDR
// reads, clock gating, and the configuration lock.
#include <gtest/gtest.h>

#include "gpio_model.h"
#include "rcc_model.h"
#include "scheduler.h"

namespace {

using sim::GpioModel;

constexpr uint32_t kModer = 0x00, kOtyper = 0x04, kPupdr = 0x0C, kIdr = 0x10, kOdr = 0x14, kBsrr = 0x18, kLckr = 0x1C,
                   kAfrl = 0x20, kAfrh = 0x24, kBrr = 0x28;

// Port B as the board's reset leaves it (PB3/PB4 belong to the debug port).
GpioModel portB() { return GpioModel(sim::blocks::kGpioB); }

TEST(Gpio, OutputLatchThroughOdrBsrrAndBrr) {
  struct Case {
    const char* what;
    uint32_t odrBefore, offset, value, odrAfter;
  };
  const Case cases[] = {
      {"BSRR sets", 0x0000, kBsrr, 0x00000009, 0x0009},
      {"BSRR resets", 0xFFFF, kBsrr, 0x00080000, 0xFFF7},
      {"BSRR set wins over reset", 0x0000, kBsrr, 0x00080008, 0x0008},
      {"BSRR zero bits leave pins alone", 0x1234, kBsrr, 0x00000000, 0x1234},
      {"BRR resets", 0x00FF, kBrr, 0x0000000F, 0x00F0},
      {"BRR ignores the upper half", 0x00FF, kBrr, 0xFFFF0000, 0x00FF},
      {"ODR keeps 16 bits", 0x0000, kOdr, 0xFFFFFFFF, 0xFFFF},
  };
  for (const Case& c : cases) {
    GpioModel port = portB();
    port.write(kOdr, c.odrBefore, 4);
    port.write(c.offset, c.value, 4);
    EXPECT_EQ(port.read(kOdr, 4), c.odrAfter) << c.what;
    EXPECT_EQ(port.read(kBsrr, 4), 0u) << c.what;  // write-only
    EXPECT_EQ(port.read(kBrr, 4), 0u) << c.what;
  }
}

TEST(Gpio, IdrReadsOutputsPullsAndExternalLevels) {
  GpioModel port = portB();
  // pin 0 output high, pin 1 output low, pin 2 input pull-up, pin 3 input
  // pull-down, pin 4 input floating, pin 5 analog (pull-up ignored), pin 6
  // input driven high from outside.
  port.write(kModer, 0xFFFF0000u | (1u << 0) | (1u << 2) | (3u << 10), 4);
  port.write(kPupdr, (1u << 4) | (2u << 6) | (1u << 10), 4);
  port.write(kOdr, 0x0001, 4);
  port.drive(6, true);
  EXPECT_EQ(port.read(kIdr, 4) & 0x7F, 0x45u);
  port.release(6);
  EXPECT_EQ(port.read(kIdr, 4) & 0x7F, 0x05u);
  port.write(kIdr, 0xFFFF, 4);  // read-only
  EXPECT_EQ(port.read(kIdr, 4) & 0x7F, 0x05u);
  // An open-drain output set high reads low when something outside pulls it down.
  port.write(kOtyper, 1u, 4);
  port.drive(0, false);
  EXPECT_EQ(port.read(kIdr, 4) & 1u, 0u);
}

TEST(Gpio, PortAnswersOnlyWhileItsClockIsOn) {
  sim::Scheduler sched;
  sim::RccModel rcc(sched);
  GpioModel port = portB();
  port.setClockGate(rcc.gate(port.info().clock));
  port.write(kBsrr, 1u << 3, 4);
  port.write(kModer, 0, 4);
  EXPECT_EQ(port.read(kModer, 4), 0u);           // reads as zero while off
  rcc.write(0x4C, 1u << 1, 4);                   // AHB2ENR.GPIOBEN
  EXPECT_EQ(port.read(kModer, 4), 0xFFFFFEBFu);  // the writes before were lost
  EXPECT_FALSE(port.outputLevel(3));
  port.write(kBsrr, 1u << 3, 4);
  EXPECT_TRUE(port.outputLevel(3));
}

TEST(Gpio, LockSequenceFreezesTheLockedPinsUntilReset) {
  struct Case {
    const char* what;
    uint32_t writes[3];
    bool locks;
  };
  const uint32_t pins = 0x0101;  // pins 0 and 8
  const uint32_t k = 1u << 16;   // LCKK
  const Case cases[] = {
      {"right sequence", {k | pins, pins, k | pins}, true},
      {"key missing in the middle step", {k | pins, k | pins, k | pins}, false},
      {"pins changed during the sequence", {k | pins, pins, k | 0x0001}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GpioModel port = portB();
    for (uint32_t w : c.writes) port.write(kLckr, w, 4);
    port.read(kLckr, 4);
    EXPECT_EQ((port.read(kLckr, 4) & k) != 0, c.locks);
    port.write(kModer, 0, 4);
    port.write(kAfrl, 0x77777777u, 4);
    port.write(kAfrh, 0x77777777u, 4);
    EXPECT_EQ(port.mode(0), c.locks ? GpioModel::kAnalog : GpioModel::kInput);
    EXPECT_EQ(port.mode(8), c.locks ? GpioModel::kAnalog : GpioModel::kInput);
    EXPECT_EQ(port.mode(1), GpioModel::kInput);
    EXPECT_EQ(port.af(0), c.locks ? 0u : 7u);
    EXPECT_EQ(port.af(8), c.locks ? 0u : 7u);
    EXPECT_EQ(port.af(9), 7u);
    // The output latch is not part of the lock.
    port.write(kBsrr, 1u, 4);
    EXPECT_TRUE(port.outputLevel(0));
  }
}

}  // namespace
