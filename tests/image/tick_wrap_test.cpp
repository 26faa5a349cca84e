// The millisecond tick is a 32-bit count that wraps from 4294967295 to 0
// after 49.7 days; the main loop keeps it in int32_t and compares the
// wrap-around difference to the last byte's tick as a signed number. These
// runs start the tick (--tick-start, or the same write in process) close to
// the wrap and to the change of sign, on the host simulator and on the
// firmware image in the emulator:
//   - typing goes on across the wrap, and the idle minute measured across it
//     is a minute: the demo starts at the first tick that is a multiple of
//     128 more than 60000 after the last byte's, or at a later multiple when
//     that millisecond falls in a visible window; not before, not never;
//   - before the first byte the loop's last_time is 0, so the difference is
//     the tick itself read as int32_t: a start above 60000 brings the demo at
//     once, a start whose int32_t value is negative holds it off until the
//     tick has climbed past 60000 again (after the wrap, or, from 2^31 + 1000,
//     after 24.8 days).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "emulator.h"
#include "expected_screen.h"
#include "font8x8_basic.h"
#include "host_run.h"
#include "paths.h"
#include "serial_source.h"
#include "terminal.h"
#include "tool_run.h"
#include "vga_monitor.h"
#include "video.h"

namespace {

constexpr sim::Cycles kSecond = sim::kCyclesPerSecond;
constexpr sim::Cycles kMs = kSecond / 1000;
constexpr uint32_t kIdleMs = 60000;
// A demo call waits for a gate-open millisecond in the blanking: twelve gates
// (1.5 s) are far more than the few it ever takes.
constexpr uint32_t kGateSlackMs = 12 * 128;
// The last byte is handed over in the blanking after it arrives: at most one
// frame (16.7 ms) after the line delivered it.
constexpr uint32_t kHandOverMs = 17;

// Lines of text ended by CR, none as long as a row; `n` bytes in all.
std::vector<uint8_t> text(size_t n) {
  std::vector<uint8_t> out;
  for (size_t i = 0; out.size() < n; ++i) out.push_back(i % 53 == 52 ? '\r' : static_cast<uint8_t>('0' + i % 75));
  return out;
}

// The cells the text leaves on the screen, as (column, row, code); the
// cursor starts at (0, 0) and wraps as the interpreter's does.
struct Cell {
  int col, row;
  uint8_t code;
};
std::vector<Cell> lastCells(const std::vector<uint8_t>& bytes) {
  std::vector<int> code(expect::kCols * expect::kTextRows, -1);
  int x = 0, y = 0;
  for (uint8_t c : bytes) {
    if (c == '\r') {
      x = 0;
      y = (y + 1) % expect::kTextRows;
      continue;
    }
    code[y * expect::kCols + x] = c;
    if (++x == expect::kCols) {
      x = 0;
      y = (y + 1) % expect::kTextRows;
    }
  }
  std::vector<Cell> out;
  for (int i = 0; i < static_cast<int>(code.size()); ++i)
    if (code[i] >= 0) out.push_back({i % expect::kCols, i / expect::kCols, static_cast<uint8_t>(code[i])});
  return out;
}

// A grid pixel (on the horizontal grid line at y = 320) that only the test
// pattern lights, in a column right of the texts' 52-character lines and in
// a row the banner does not use: it goes dark when the demo's restart
// clears the screen.
constexpr int kGridRow = 320, kGridByte = 60;

struct Scenario {
  const char* name;
  uint32_t tickStart;
  double typeAt;  // seconds after reset; < 0: no input at all
  size_t bytes;   // typed at the line's full rate
  bool typingCrossesWrap;
  double runSeconds;
};

// What a run showed.
struct Outcome {
  bool typed = false;
  uint32_t tickAtFirstByte = 0, tickAtLastByte = 0;  // when the line delivered them
  bool textShown = true;  // every cell of the text held its glyph a second after the last byte
  bool demo = false;
  uint32_t demoTick = 0;   // the tick of the demo's first (restart) call
  bool demoTyped = false;  // and the cursor moved on from (0, 0) afterwards
};

// ---- the host simulator ---------------------------------------------------------------

Outcome runHost(const Scenario& s) {
  hostrun::HostRun r;
  // Before the firmware runs: uwTick's value from reset, as --tick-start sets it.
  uwTick = s.tickStart;
  const std::vector<uint8_t> bytes = s.typeAt >= 0 ? text(s.bytes) : std::vector<uint8_t>{};
  const sim::Cycles startAt = s.typeAt >= 0 ? static_cast<sim::Cycles>(s.typeAt * kSecond) : 0;
  sim::SerialSource line(r.board().sched, r.board().usart2, bytes, startAt);
  Outcome o;
  bool checked = false;
  sim::Cycles demoAt = 0;
  r.system.setThreadHook([&] {
    if (!bytes.empty() && !o.typed && line.bytesSent() > 0) {
      o.typed = true;
      o.tickAtFirstByte = hostrun::tick();
    }
    if (!bytes.empty() && line.drained() && o.tickAtLastByte == 0 && o.typed) o.tickAtLastByte = hostrun::tick();
    if (!bytes.empty() && line.drained() && !checked && r.system.now() >= line.drainedAt() + kSecond) {
      checked = true;
      // The program's glyph tables are in framebuffer order by now.
      for (const Cell& c : lastCells(bytes))
        for (int k = 0; k < 8; ++k)
          o.textShown = o.textShown && fb[8 * c.row + k][c.col] == static_cast<uint8_t>(font8x8_basic[c.code][k]);
    }
    if (!o.demo && (fb[kGridRow][kGridByte] & 0x80) == 0) {
      o.demo = true;
      o.demoTick = hostrun::tick();
      demoAt = r.system.now();
    }
    if (o.demo && (tState.x != 0 || tState.y != 0)) o.demoTyped = true;
  });
  r.system.run(static_cast<sim::Cycles>(s.runSeconds * kSecond),
               [&] { return o.demo && o.demoTyped && r.system.now() > demoAt + kSecond; });
  return o;
}

// ---- the firmware image in the emulator --------------------------------------------------

Outcome runEmu(const Scenario& s) {
  Outcome o;
  emu::ElfImage image;
  std::string error;
  EXPECT_TRUE(emu::loadElf(testpaths::firmwareElf(), image, error)) << error;
  emu::Emulator e(image);
  EXPECT_TRUE(e.setTickStart(s.tickStart, error)) << error;
  auto word = [&](const char* symbol, uint32_t offset) {
    uint32_t v = 0;
    const emu::ElfSymbol* sym = image.symbol(symbol);
    EXPECT_TRUE(sym && e.memory().read32(sym->value + offset, v)) << symbol;
    return v;
  };
  auto byteAt = [&](const char* symbol, uint32_t offset) {
    const emu::ElfSymbol* sym = image.symbol(symbol);
    return sym ? *e.memory().hostPtr(sym->value + offset, 1) : uint8_t{0};
  };
  const emu::ElfSymbol* autoTyper = image.symbol("autoTyper");
  EXPECT_NE(autoTyper, nullptr);
  // The first call is the restart: note the tick it was called in.
  if (autoTyper)
    e.probe().onceAt(autoTyper->value, [&] {
      o.demo = true;
      o.demoTick = word("uwTick", 0);
    });
  const std::vector<uint8_t> bytes = s.typeAt >= 0 ? text(s.bytes) : std::vector<uint8_t>{};
  const sim::Cycles startAt = s.typeAt >= 0 ? static_cast<sim::Cycles>(s.typeAt * kSecond) : 0;
  sim::SerialSource line(e.board().sched, e.board().usart2, bytes, startAt);

  const sim::Cycles end = static_cast<sim::Cycles>(s.runSeconds * kSecond);
  bool checked = false;
  sim::Cycles demoAt = 0;
  // In 1 ms steps while the line is busy (to note the tick at its first and
  // last byte), in steps of 0.1 s otherwise.
  while (e.now() < end) {
    const bool busy = !bytes.empty() && !line.drained() && e.now() + 100 * kMs > startAt;
    const emu::StopReason stop = e.runUntil(std::min(end, e.now() + (busy ? kMs : 100 * kMs)));
    if (stop != emu::StopReason::TimeLimit) {
      ADD_FAILURE() << e.stopMessage(stop);
      break;
    }
    if (!bytes.empty() && !o.typed && line.bytesSent() > 0) {
      o.typed = true;
      o.tickAtFirstByte = word("uwTick", 0);
    }
    if (o.typed && line.drained() && o.tickAtLastByte == 0) o.tickAtLastByte = word("uwTick", 0);
    if (!bytes.empty() && line.drained() && !checked && e.now() >= line.drainedAt() + kSecond) {
      checked = true;
      std::vector<uint8_t> shown;
      EXPECT_TRUE(e.framebuffer(shown));
      for (const Cell& c : lastCells(bytes))
        for (int k = 0; k < 8; ++k)
          o.textShown = o.textShown && shown[(8 * c.row + k) * 79 + c.col] == byteAt("font8x8_basic", c.code * 8u + k);
    }
    if (o.demo && demoAt == 0) demoAt = e.now();
    if (o.demo && (word("tState", 0) != 0 || word("tState", 4) != 0)) o.demoTyped = true;
    if (o.demo && o.demoTyped && e.now() > demoAt + kSecond) break;
  }
  return o;
}

// ---- the cases ----------------------------------------------------------------------------

const Scenario kMinuteAcross{"TextAtSecond1TheMinuteCrossesTheWrap", 0xFFFFFFFFu - 4999u, 1.0, 200, false, 66};
const Scenario kTypingAcross{"TypingAcrossTheWrap", 0xFFFFFFFFu - 4999u, 4.6, 11520, true, 70};
const Scenario kNegativeUntilWrap{"NoInputTickStartsAtMinus10000", 0xFFFFFFFFu - 9999u, -1, 0, false, 74};

struct Param {
  const char* runner;  // "sim" or "emu"
  Scenario s;
};

void PrintTo(const Param& p, std::ostream* os) { *os << p.s.name << " on " << p.runner; }

class TickWrap : public ::testing::TestWithParam<Param> {};

// The first multiple of 128 (as the 32-bit tick counts) that lies more than
// 60000 ms after `from`, in wrap-around arithmetic.
uint32_t firstGateAfterIdle(uint32_t from) { return (from + kIdleMs + 128u) & ~127u; }

TEST_P(TickWrap, TheDemoComesWhenTheSignedDifferenceFirstPasses60000) {
  const Scenario& s = GetParam().s;
  Outcome o;
  if (std::string(GetParam().runner) == "sim") {
    HOSTRUN_REQUIRE_FRESH_PROCESS();
    o = runHost(s);
  } else {
    if (!toolrun::exists(testpaths::firmwareElf())) FAIL() << testpaths::firmwareElf() << " is missing";
    o = runEmu(s);
  }
  uint32_t earliest;  // the first tick in which the loop may call the demo
  if (s.typeAt >= 0) {
    ASSERT_TRUE(o.typed);
    ASSERT_NE(o.tickAtLastByte, 0u) << "the text was received";
    EXPECT_TRUE(o.textShown) << "every character of the text is on the screen";
    if (s.typingCrossesWrap) {
      EXPECT_GT(o.tickAtFirstByte, 0xF0000000u) << "typing began before the wrap";
      EXPECT_LT(o.tickAtLastByte, 0x10000000u) << "and ended after it";
    } else {
      EXPECT_GT(o.tickAtLastByte, 0xF0000000u) << "the idle minute begins before the wrap";
    }
    earliest = firstGateAfterIdle(o.tickAtLastByte);
  } else {
    // last_time is 0: the difference is the tick itself, read as int32_t,
    // negative until the wrap.
    earliest = firstGateAfterIdle(0);
  }
  ASSERT_TRUE(o.demo) << "no demo by the end of the run";
  EXPECT_EQ(o.demoTick % 128, 0u) << o.demoTick;
  // Not before the earliest gate, and within a few gates of it.
  const int32_t late = static_cast<int32_t>(o.demoTick - earliest);
  EXPECT_GE(late, 0) << "demo at tick " << o.demoTick << ", earliest " << earliest;
  EXPECT_LE(late, static_cast<int32_t>(kGateSlackMs + kHandOverMs)) << "demo at tick " << o.demoTick;
  EXPECT_TRUE(o.demoTyped) << "the demo types after its restart";
}

std::string paramName(const ::testing::TestParamInfo<Param>& i) {
  return std::string(i.param.s.name) + "_" + i.param.runner;
}

INSTANTIATE_TEST_SUITE_P(Cases, TickWrap,
                         ::testing::Values(Param{"sim", kMinuteAcross}, Param{"emu", kMinuteAcross},
                                           Param{"sim", kTypingAcross}, Param{"emu", kTypingAcross},
                                           Param{"sim", kNegativeUntilWrap}, Param{"emu", kNegativeUntilWrap}),
                         paramName);

// ---- --tick-start from the outside ----------------------------------------------------------

// Before any byte the difference is the tick itself as int32_t. A start above
// 60000 brings the demo at once; 2^31 + 1000 reads as about -2^31, which holds
// it off past the minute at which it comes with a tick from 0 (and, on the
// board, for 24.8 days).
class TickStartOption : public ::testing::TestWithParam<toolrun::Tool> {};

TEST_P(TickStartOption, TheDemoStartsAtOnceOrIsHeldOffAsTheSignedDifferenceSays) {
  std::string why;
  if (!toolrun::available(GetParam(), why)) GTEST_SKIP() << why;
  struct Case {
    const char* tickStart;
    double seconds;
    bool demo;
  } cases[] = {
      {"1000000", 2.0, true},
      {"2147484648", 62.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tickStart);
    toolrun::Workdir dir;
    const toolrun::Result r = dir.run(GetParam(), std::string("--tick-start ") + c.tickStart + " --seconds " +
                                                      std::to_string(c.seconds) + " --fb-out fb.bin");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string shown = toolrun::slurp(dir.file("fb.bin"));
    ASSERT_EQ(shown.size(), 480u * 79u);
    const expect::Framebuffer pattern = expect::testPattern();
    if (c.demo) {
      // Cleared, bordered, typing: the grid is gone.
      EXPECT_EQ(static_cast<uint8_t>(shown[kGridRow * 79 + kGridByte]), 0);
      EXPECT_NE(std::string(pattern.begin(), pattern.end()), shown);
    } else {
      EXPECT_EQ(std::string(pattern.begin(), pattern.end()), shown) << "the test pattern is still shown";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Runners, TickStartOption, ::testing::ValuesIn(toolrun::runners()),
                         [](const ::testing::TestParamInfo<toolrun::Tool>& i) { return toolrun::toolName(i.param); });

}  // namespace
