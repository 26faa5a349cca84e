// The board emulator: the Armv7-M exception model on Unicorn (checked with
// small images of our own), and the firmware image itself against the host
// simulator. Image files and their loading: image_loading_test.cpp.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "booted_state.h"
#include "emulator.h"
#include "expected_screen.h"
#include "host_run.h"
#include "paths.h"
#include "report.h"
#include "serial_source.h"
#include "tool_run.h"
#include "vga_monitor.h"
#include "video.h"

namespace {

constexpr sim::Cycles kSecond = sim::kCyclesPerSecond;

using toolrun::exists;
using toolrun::Result;
using toolrun::slurp;
using toolrun::Workdir;

// The firmware image is built by the board preset, not by this build.
#define REQUIRE_FIRMWARE()                                                                          \
  do {                                                                                              \
    if (!exists(testpaths::firmwareElf()))                                                          \
      FAIL() << testpaths::firmwareElf()                                                            \
             << " is missing: build the board preset first (cmake --preset board && cmake --build " \
                "--preset board)";                                                                  \
  } while (0)

std::string testImage(const char* name) {
#ifdef VGATERM_EMU_IMAGE_DIR
  return std::string(VGATERM_EMU_IMAGE_DIR) + "/" + name + ".elf";
#else
  (void)name;
  return "";
#endif
}

#define REQUIRE_TEST_IMAGES()                                                                       \
  do {                                                                                              \
    if (testImage("exceptions").empty())                                                            \
      GTEST_SKIP() << "arm-none-eabi-gcc was not found: the emulator's test images were not built"; \
  } while (0)

emu::ElfImage load(const std::string& path) {
  emu::ElfImage image;
  std::string error;
  EXPECT_TRUE(emu::loadElf(path, image, error)) << error;
  return image;
}

uint32_t word(emu::Emulator& e, const char* symbol) {
  const emu::ElfSymbol* s = e.image().symbol(symbol);
  EXPECT_NE(s, nullptr) << "no symbol " << symbol;
  uint32_t v = 0;
  if (s) {
    EXPECT_TRUE(e.memory().read32(s->value, v)) << symbol;
  }
  return v;
}

uint32_t address(const emu::ElfImage& image, const char* symbol) {
  const emu::ElfSymbol* s = image.symbol(symbol);
  EXPECT_NE(s, nullptr) << "no symbol " << symbol;
  return s ? s->value & ~1u : 0;
}

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

}  // namespace

// ---- the exception model, on images of our own -------------------------------------------

class EmuExceptions : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_IMAGES();
    image_ = load(testImage("exceptions"));
    emu_ = std::make_unique<emu::Emulator>(image_);
    ASSERT_TRUE(emu_->ok()) << emu_->error();
    // SysTick every 100 cycles of the 4 MHz reset clock: 8000 ticks.
    ASSERT_EQ(emu_->runUntil(kSecond / 5), emu::StopReason::TimeLimit);
    ASSERT_EQ(word(*emu_, "unexpected_exception"), 0u) << "an exception without a handler was taken";
  }
  emu::ElfImage image_;
  std::unique_ptr<emu::Emulator> emu_;
};

TEST_F(EmuExceptions, PendingInterruptsAreTakenByPriorityOneAfterAnother) {
  // IRQ0..2 pended by one write, priority values 2, 0, 1 and no pre-emption.
  ASSERT_EQ(word(*emu_, "order_count"), 3u);
  const uint32_t log = address(image_, "order_log"), loops = address(image_, "order_thread_loops");
  uint32_t order[3], seen[3];
  for (int i = 0; i < 3; ++i) {
    emu_->memory().read32(log + 4 * i, order[i]);
    emu_->memory().read32(loops + 4 * i, seen[i]);
  }
  EXPECT_EQ(order[0], 1u);
  EXPECT_EQ(order[1], 2u);
  EXPECT_EQ(order[2], 0u);
  // Tail-chained: the thread made no progress between the three handlers.
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[1], seen[2]);
}

TEST_F(EmuExceptions, ThreadRegistersAndFlagsSurviveEveryTick) {
  EXPECT_EQ(word(*emu_, "reg_failures"), 0u);
  EXPECT_GE(word(*emu_, "tick_count"), 1000u);
}

TEST_F(EmuExceptions, SleepOnExitKeepsTheThreadAsleepUntilTheHandlerClearsIt) {
  EXPECT_EQ(word(*emu_, "resume_ticks"), 2000u);
}

TEST_F(EmuExceptions, WfiSleepsUntilTheNextInterruptAndTheClockStops) {
  const uint32_t ticks = word(*emu_, "tick_count");
  EXPECT_NEAR(ticks, 8000u, 3u) << "one tick per 100 cycles of 4 MHz over 0.2 s";
  EXPECT_NEAR(word(*emu_, "wfi_wakes"), ticks - 2000u, 1u);
  // Asleep most of the time: far fewer cycles executed than elapsed.
  EXPECT_LT(emu_->cpu().cpuCycles(), 800000u * 6 / 10);
  const auto& handlers = emu_->stats().handlerCycles();
  ASSERT_TRUE(handlers.count(15));
  EXPECT_EQ(handlers.at(15).count(), ticks);
}

TEST(EmuFaults, EachFaultEntersHardFaultAtItsInstructionWhileTimeGoesOn) {
  REQUIRE_TEST_IMAGES();
  for (const char* name : {"fault_undefined", "fault_bad_read", "fault_bad_return", "fault_after_barrier"}) {
    SCOPED_TRACE(name);
    const emu::ElfImage image = load(testImage(name));
    emu::Emulator e(image);
    ASSERT_TRUE(e.ok()) << e.error();
    EXPECT_EQ(e.runUntil(kSecond / 20), emu::StopReason::TimeLimit);
    EXPECT_GE(e.now(), kSecond / 20) << "the run reaches its limit";
    EXPECT_LT(e.now(), kSecond / 20 + 100) << "and ends within a block of it";
    ASSERT_TRUE(e.cpu().hardFaulted());
    EXPECT_EQ(e.cpu().hardFaultPc(), address(image, "fault_here"));
    // HardFault outranks the tick, which is never taken again.
    const uint32_t ticks = word(e, "tick_count");
    EXPECT_GE(ticks, 10u);
    EXPECT_LE(ticks, 11u);
    EXPECT_GT(word(e, "fault_loops"), 10000u);
    EXPECT_EQ(word(e, "unexpected_exception"), 0u);
  }
}

TEST(EmuTool, HardFaultIsReportedOnStderrAndInTheReport) {
  REQUIRE_TEST_IMAGES();
  const emu::ElfImage image = load(testImage("fault_undefined"));
  Workdir w;
  const Result r =
      w.run(toolrun::emulatorWith(testImage("fault_undefined")), "--seconds 0.01 --report --report-json run.json");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string line = "HardFault at PC=" + hex(address(image, "fault_here"));
  EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
  // In the JSON too; an image without the terminal's ring has only the
  // port's own counts (no input here).
  const nlohmann::json j = nlohmann::json::parse(slurp(w.file("run.json")));
  EXPECT_EQ(j["hard_fault"], true);
  EXPECT_EQ(j["hard_fault_pc"], address(image, "fault_here"));
  EXPECT_EQ(j["bytes_received"], 0);
  EXPECT_EQ(j["bytes_taken"], 0);
  for (const char* key : {"bytes_handed", "bytes_lost", "ring_max", "thread_load_max_percent"})
    EXPECT_TRUE(j[key].is_null()) << key << ": " << j[key];
}

TEST(EmuTool, AnAddressNoPeripheralAnswersStopsTheRunWithStatus3) {
  REQUIRE_TEST_IMAGES();
  const emu::ElfImage image = load(testImage("bad_peripheral"));
  Workdir w;
  const Result r = w.run(toolrun::emulatorWith(testImage("bad_peripheral")), "--seconds 1 --report");
  EXPECT_EQ(r.status, 3) << r.err;
  for (const std::string& part :
       {std::string("write of 4 bytes at 0x40005400"), "PC=" + hex(address(image, "bad_store"))}) {
    EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(part), std::string::npos) << r.out;
  }
  EXPECT_NE(r.out.find("emulated time: 0.000 s"), std::string::npos) << "stopped at once: " << r.out;
}

// A block whose register 0 has one field the model leaves out (bit 0, "PE"):
// each write that changes it is counted, as the register base counts a
// field marked unmodelled in its table.
class BlockWithUnmodelledField : public sim::Peripheral {
 public:
  explicit BlockWithUnmodelledField(uint32_t base) : sim::Peripheral("I2C1", base, 0x400) {}
  uint32_t read(uint32_t offset, unsigned) override { return offset == 0 ? cr1_ : 0; }
  void write(uint32_t offset, uint64_t value, unsigned) override {
    if (offset != 0) return;
    if ((cr1_ ^ static_cast<uint32_t>(value)) & 1u) ++changed_;
    cr1_ = static_cast<uint32_t>(value);
  }
  std::vector<sim::UnmodelledWrites> unmodelledWrites() const override {
    if (!changed_) return {};
    return {{"CR1", "PE", changed_}};
  }

 private:
  uint32_t cr1_ = 0;
  uint64_t changed_ = 0;
};

TEST(EmuReport, WritesThatChangeAnUnmodelledFieldAreCountedInBothForms) {
  REQUIRE_TEST_IMAGES();
  const emu::ElfImage image = load(testImage("bad_peripheral"));  // stores 1 at 0x40005400
  emu::Emulator e(image);
  ASSERT_TRUE(e.ok()) << e.error();
  BlockWithUnmodelledField block(0x40005400);
  e.board().bus.attach(block);
  EXPECT_EQ(e.runUntil(kSecond / 1000), emu::StopReason::TimeLimit);
  // Written back to 0 (changes it), then 0 again (does not).
  EXPECT_TRUE(e.board().bus.write(0x40005400, 0, 4));
  EXPECT_TRUE(e.board().bus.write(0x40005400, 0, 4));
  const emu::RunFigures f = e.figures(0, emu::StopReason::TimeLimit);

  std::ostringstream text;
  emu::writeReport(text, f);
  EXPECT_NE(text.str().find("\nunmodelled register writes: I2C1 CR1.PE x2\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("\nrefused register writes: none\n"), std::string::npos) << text.str();
  const nlohmann::ordered_json j = emu::reportJson(f);
  EXPECT_EQ(j["unmodelled_writes"], (nlohmann::ordered_json{{"I2C1 CR1.PE", 2}})) << j.dump(2);
  EXPECT_EQ(j["refused_writes"], nlohmann::ordered_json::object());
}

TEST(EmuTool, WhatTheChipDoesAndTheEmulatorDoesNotFollowStopsTheRunWithStatus6) {
  REQUIRE_TEST_IMAGES();
  struct Case {
    const char* image;
    const char* symbol;  // the instruction the run stops at
    const char* what;
  };
  for (const Case& c : {Case{"unmodelled_process_stack", "svc_here", "from a thread on the process stack"},
                        Case{"unmodelled_fp_frame", "return_here", "EXC_RETURN 0xFFFFFFE9"}}) {
    SCOPED_TRACE(c.image);
    const emu::ElfImage image = load(testImage(c.image));
    Workdir w;
    const Result r = w.run(toolrun::emulatorWith(testImage(c.image)), "--seconds 0.01");
    EXPECT_EQ(r.status, 6) << r.err;
    for (const std::string& part :
         {std::string("does not follow"), std::string(c.what), "PC=" + hex(address(image, c.symbol))})
      EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("HardFault"), std::string::npos) << r.err;
  }
}

TEST(EmuTiming, AnAccessInsideABlockHappensAtItsInstructionsCycle) {
  REQUIRE_TEST_IMAGES();
  emu::Emulator e(load(testImage("access_timing")));
  ASSERT_TRUE(e.ok()) << e.error();
  e.runUntil(kSecond / 100);
  // The counter falls once per processor cycle; between the reads lie the
  // first read itself (2 cycles) and ten single-cycle additions. Both reads
  // are in one translated block, so only the per-instruction offset tells
  // them apart. (12.6 time-base cycles per processor cycle: allow one.)
  const int diff = static_cast<int>(word(e, "first_read")) - static_cast<int>(word(e, "second_read"));
  EXPECT_NEAR(diff, 12, 1);
}

// ---- the firmware image ------------------------------------------------------------------

namespace {

// The emulator with a monitor and the two serial lines.
struct EmuRun {
  emu::ElfImage image;
  std::unique_ptr<emu::Emulator> emu;
  sim::VgaMonitor monitor;
  std::unique_ptr<sim::SerialSource> usb, cmos;
  EmuRun(std::vector<uint8_t> usbBytes = {}, std::vector<uint8_t> cmosBytes = {},
         emu::CycleModel model = emu::CycleModel::Ideal,
         uint32_t hostBaud = sim::hostBaudOnTheBoard(sim::SerialSource::kDefaultBaud, sim::kDefaultBoardClockPpm)) {
    image = load(testpaths::firmwareElf());
    emu = std::make_unique<emu::Emulator>(image, model);
    emu->board().video.add(monitor);
    usb =
        std::make_unique<sim::SerialSource>(emu->board().sched, emu->board().usart2, std::move(usbBytes), 0, hostBaud);
    cmos = std::make_unique<sim::SerialSource>(emu->board().sched, emu->board().usart1, std::move(cmosBytes));
  }
  std::vector<uint8_t> fb() {
    std::vector<uint8_t> out;
    EXPECT_TRUE(emu->framebuffer(out));
    return out;
  }
};

// The bytes each scan line carried, counted from the VSYNC falling edge (the
// line that starts with it is line 0), as the monitor counts them.
class LineRecorder : public sim::VideoSignals {
 public:
  void hsync(sim::Cycles t, bool level) override {
    if (!level) hsyncFalls_.push_back(t);
  }
  void vsync(sim::Cycles t, bool level) override {
    if (!level) vsyncFalls_.push_back(t);
  }
  void pixels(sim::Cycles t, const uint8_t* bytes, size_t count, sim::Cycles) override {
    runs_.push_back({t, std::vector<uint8_t>(bytes, bytes + count)});
  }
  // 525 lines of the last frame that ended with a VSYNC fall.
  std::vector<std::vector<uint8_t>> lastFrame() const {
    std::vector<std::vector<uint8_t>> out;
    if (vsyncFalls_.size() < 2) return out;
    const sim::Cycles begin = vsyncFalls_[vsyncFalls_.size() - 2], end = vsyncFalls_.back();
    std::vector<sim::Cycles> starts;
    for (sim::Cycles h : hsyncFalls_)
      if (h >= begin && h < end) starts.push_back(h);
    out.resize(starts.size());
    for (const auto& [t, bytes] : runs_) {
      if (t < begin || t >= end) continue;
      size_t line = 0;
      while (line + 1 < starts.size() && starts[line + 1] <= t) ++line;
      out[line].insert(out[line].end(), bytes.begin(), bytes.end());
    }
    return out;
  }

 private:
  std::vector<sim::Cycles> hsyncFalls_, vsyncFalls_;
  std::vector<std::pair<sim::Cycles, std::vector<uint8_t>>> runs_;
};

}  // namespace

TEST(EmuFirmware, BootsToTheTestPatternOnTheSameScanLinesAsTheHostSimulator) {
  REQUIRE_FIRMWARE();
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  EmuRun e;
  ASSERT_TRUE(e.emu->ok()) << e.emu->error();
  LineRecorder emuLines;
  e.emu->board().video.add(emuLines);
  ASSERT_EQ(e.emu->runUntil(kSecond), emu::StopReason::TimeLimit);
  EXPECT_FALSE(e.emu->cpu().hardFaulted());
  hostrun::HostRun host;
  LineRecorder hostLines;
  host.board().video.add(hostLines);
  host.system.run(kSecond);

  // Of the last complete frame, what each scan line carried: rows 0..479 of
  // the test pattern on lines 35..514, nothing elsewhere, on both runners.
  const std::vector<std::vector<uint8_t>> lines = emuLines.lastFrame();
  ASSERT_EQ(lines.size(), 525u);
  const expect::Framebuffer pattern = expect::testPattern();
  for (int line = 0; line < 525; ++line) {
    const bool visible = line >= 35 && line < 35 + 480;
    const std::vector<uint8_t> want =
        visible ? std::vector<uint8_t>(pattern.begin() + (line - 35) * 79, pattern.begin() + (line - 34) * 79)
                : std::vector<uint8_t>{};
    ASSERT_EQ(lines[line], want) << "scan line " << line;
  }
  EXPECT_EQ(hostLines.lastFrame(), lines);
  // Every row starts at the same moment of its line: no row is late.
  ASSERT_TRUE(e.monitor.hasCompleteFrame());
  const std::vector<int64_t> first = e.monitor.rowFirstPixelCycles();
  for (size_t r = 1; r < first.size(); ++r) ASSERT_EQ(first[r], first[0]) << "row " << r;
  EXPECT_EQ(e.monitor.stats().linesPerFrame.min, 525u);
  EXPECT_EQ(e.monitor.stats().linesPerFrame.max, 525u);
  // The image's start-up leaves the board as the sources' start-up does.
  bootcheck::expectBootedState(e.emu->board());
}

TEST(EmuFirmware, TextGivesTheSameFramebufferAsTheHostSimulator) {
  REQUIRE_FIRMWARE();
  Workdir w;
  // Printable ASCII and Latin-1, tab, carriage return, line feed, an
  // ignored control code, a line longer than the 78 columns, a form feed
  // part way (the screen clears), and text after it.
  std::string text = "Emulated board\r\n\tTab\x01 stop\r\n\xE9t\xE9 \xC0 la plage\n";
  text += std::string(100, 'x') + "\r\n";
  text += "before the clear\f";
  text += "after the clear: 0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\r\nend";
  w.write("in.txt", text);
  const Result emu = w.run(toolrun::emulator(), "--input in.txt --fb-out emu.bin --report");
  ASSERT_EQ(emu.status, 0) << emu.err;
  const Result sim = w.run(toolrun::simulator(), "--input in.txt --fb-out sim.bin");
  ASSERT_EQ(sim.status, 0) << sim.err;
  const std::string a = slurp(w.file("emu.bin")), b = slurp(w.file("sim.bin"));
  ASSERT_EQ(a.size(), 480u * 79u);
  EXPECT_TRUE(a == b) << expect::describeDifference(expect::pictureOf(reinterpret_cast<const uint8_t*>(a.data())),
                                                    expect::pictureOf(reinterpret_cast<const uint8_t*>(b.data())), 640);
  const expect::Framebuffer pattern = expect::testPattern();
  EXPECT_NE(a, std::string(pattern.begin(), pattern.end())) << "text was drawn";
  const std::string counts = "USART2: " + std::to_string(text.size()) + " bytes received, " +
                             std::to_string(text.size()) + " handed to the terminal, 0 lost";
  EXPECT_NE(emu.out.find(counts), std::string::npos) << emu.out;
}

TEST(EmuFirmware, BytesOnTheSecondPortNeverReachTheScreen) {
  REQUIRE_FIRMWARE();
  std::string text(600, 'A');  // more than two laps of the ring
  EmuRun e({}, std::vector<uint8_t>(text.begin(), text.end()));
  ASSERT_TRUE(e.emu->ok()) << e.emu->error();
  e.emu->runUntil(kSecond + e.cmos->frameCycles() * text.size());
  EXPECT_TRUE(e.cmos->drained()) << "USART1 took every byte";
  EXPECT_EQ(e.fb(), expect::testPattern());
  e.emu->stats().sampleRing();
  EXPECT_EQ(e.emu->stats().bytesHanded(), 0u);
  EXPECT_EQ(e.emu->stats().bytesStored(), 0u) << "nothing arrived in the USB ring";
}

TEST(EmuFirmware, TheBannerIsTypedAfterAMinuteWithoutInput) {
  REQUIRE_FIRMWARE();
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  EmuRun e;
  ASSERT_TRUE(e.emu->ok()) << e.emu->error();
  const expect::Framebuffer pattern = expect::testPattern();
  ASSERT_EQ(e.emu->runUntil(59 * kSecond), emu::StopReason::TimeLimit);
  EXPECT_EQ(e.fb(), pattern) << "nothing changes within the first minute";
  ASSERT_EQ(e.emu->runUntil(62 * kSecond), emu::StopReason::TimeLimit);
  const std::vector<uint8_t> got = e.fb();
  // Start-up, a minute of idle passes and the demo's start (screen clear and
  // border): the main loop never left the watchdog near its timeout.
  EXPECT_TRUE(e.emu->board().resets().empty());
  ASSERT_TRUE(e.emu->board().iwdg.running());
  EXPECT_LT(e.emu->board().iwdg.longestRefreshGap(), e.emu->board().iwdg.timeoutCycles() / 4);

  // The host simulator types the same banner, and types it faster (the
  // thread's work costs little simulated time there): by 70 s it is done.
  hostrun::HostRun host;
  host.system.run(70 * kSecond);
  const uint8_t* done = &fb[0][0];

  // The demo cleared the grid and drew the border; every cell the emulated
  // board has typed so far holds the host's glyph, and there are many.
  expect::Framebuffer border = expect::blank();
  expect::drawBorder(border);
  int typed = 0, wrong = 0;
  for (int row = 0; row < expect::kTextRows; ++row) {
    for (int col = 0; col < expect::kCols; ++col) {
      const expect::Glyph mine = expect::cellAt(got.data(), col, row);
      const expect::Glyph empty = expect::cellAt(border.data(), col, row);
      if (mine == empty) continue;
      ++typed;
      if (mine != expect::cellAt(done, col, row)) ++wrong;
    }
  }
  EXPECT_GT(typed, 40);
  EXPECT_EQ(wrong, 0) << "of " << typed << " cells typed";
  EXPECT_NE(got, pattern);
}

TEST(EmuFirmware, ReportGivesHandlerCyclesRowDelayBlankingShareAndByteCounts) {
  REQUIRE_FIRMWARE();
  Workdir w;
  w.write("in.txt", "report\r\n");
  // The first row after reset goes out through the full start, later than
  // all others, which all leave at the same delay, on either cycle model.
  for (const char* model : {"", " --cycle-model ideal"}) {
    SCOPED_TRACE(model);
    const Result r = w.run(toolrun::emulator(), std::string("--input in.txt --report") + model);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* handler : {"SysTick_Handler", "TIM1_CC_IRQHandler", "TIM2_IRQHandler", "DMA1_Channel3_IRQHandler"})
      EXPECT_NE(r.out.find(handler), std::string::npos) << handler << " in\n" << r.out;
    EXPECT_NE(r.out.find("USART2: 8 bytes received, 8 handed to the terminal, 0 lost"), std::string::npos) << r.out;
    unsigned lo = 0, hi = 0;
    unsigned long late = 0, rows = 0;
    const size_t at = r.out.find("to first pixel of the row: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, "to first pixel of the row: min %u, max %u pixel clocks; %lu of %lu", &lo,
                          &hi, &late, &rows),
              4)
        << r.out;
    EXPECT_LT(lo, hi);
    EXPECT_EQ(late, 1u) << "the first row after reset alone";
    EXPECT_GT(rows, 480u);
    EXPECT_NE(r.out.find("thread share of each vertical blanking interval: min "), std::string::npos) << r.out;
  }
}

TEST(EmuFirmware, EveryCodeIsDrawnAsThePublishedFontShowsIt) {
  REQUIRE_FIRMWARE();
  // The image's glyphs against the shared data files, mirrored by the test.
  expect::Framebuffer want;
  if (!expect::everyPublishedGlyphDrawn(want))
    GTEST_SKIP() << "the published font8x8 files are not in " << expect::sharedDataDir() << "/font8x8";
  std::vector<uint8_t> text{0x0C};
  for (uint8_t c : expect::everyDrawnCode()) text.push_back(c);
  EmuRun e(text);
  ASSERT_TRUE(e.emu->ok()) << e.emu->error();
  e.emu->runUntil(kSecond / 2 + e.usb->frameCycles() * static_cast<sim::Cycles>(text.size() + 100));
  ASSERT_TRUE(e.usb->drained());
  const std::vector<uint8_t> got = e.fb();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < expect::everyDrawnCode().size(); ++i) {
    const int col = static_cast<int>(i) % expect::kCols, row = static_cast<int>(i) / expect::kCols;
    EXPECT_EQ(expect::cellAt(got.data(), col, row), expect::cellAt(want.data(), col, row))
        << "code 0x" << std::hex << int(expect::everyDrawnCode()[i]);
  }
  EXPECT_TRUE(got == want) << expect::describeDifference(expect::pictureOf(got.data()), expect::pictureOf(want.data()),
                                                         640);
}

// ---- the cycle costs of the manual ---------------------------------------------------

TEST(EmuCycleCosts, EachInstructionCostsWhatTheManualGives) {
  REQUIRE_TEST_IMAGES();
  const emu::ElfImage image = load(testImage("cycle_costs"));
  // Figures of the Cortex-M4 TRM, Table 3-1 (emu/cost_model.h has the
  // table); the refill of a taken branch is added where the target is known.
  struct Case {
    const char* snippet;
    uint32_t board, ideal;
    const char* why;
  };
  const Case cases[] = {
      {"alu", 1, 1, "data processing"},
      {"mul", 1, 1, "MUL"},
      {"mla", 1, 2, "MLA is single-cycle on the M4"},
      {"udiv", 6, 6, "divide, 2 to 12 by the operands"},
      {"ldr", 2, 2, "a load"},
      {"ldr_ldr", 3, 4, "two loads pipeline: N + 1"},
      {"ldr_dep", 4, 4, "a load whose address is the previous load's result does not pipeline"},
      {"ldr_str", 3, 3, "a load then a store"},
      {"str", 1, 1, "a store (write buffer)"},
      {"ldrd", 3, 3, "LDRD"},
      {"ldm", 5, 5, "LDM of four: 1 + N"},
      {"push", 6, 6, "PUSH of five: 1 + N"},
      {"pop_pc", 3, 3, "POP with PC: 1 + N, + P at the target"},
      {"ldr_pc", 3, 2, "LDR into PC: 3, + P at the target"},
      {"tbb", 4, 2, "TBB with its table load: 4, + P at the target"},
      {"b", 1, 1, "B: 1, + P at the target"},
  };
  for (const emu::CycleModel model : {emu::CycleModel::Board, emu::CycleModel::Ideal}) {
    emu::CostModel costs(model);
    for (const Case& c : cases) {
      const uint32_t from = address(image, (std::string("cost_") + c.snippet).c_str());
      const uint32_t to = address(image, (std::string("cost_") + c.snippet + "_end").c_str());
      const emu::BlockInfo& b = costs.decode(from, to - from, image.flash.data() + (from - emu::kFlashBase));
      EXPECT_EQ(b.cycles, model == emu::CycleModel::Board ? c.board : c.ideal)
          << c.snippet << " (" << c.why << ")" << (model == emu::CycleModel::Board ? "" : ", ideal model");
    }
  }
}

TEST(EmuCycleCosts, TheRefillDependsOnTheTargetAndAFlashMissCostsTheWaitStatesPerWord) {
  REQUIRE_TEST_IMAGES();
  const emu::ElfImage image = load(testImage("cycle_costs"));
  struct Case {
    const char* result;
    int board, ideal;
    const char* why;
  };
  // Read by SysTick at the 4 MHz reset clock (a cycle either way).
  const Case cases[] = {
      {"refill_narrow", 2 + 8 * (1 + 1), 2 + 8 * (1 + 2), "eight branches to a 16-bit target: P = 1"},
      {"refill_wide_odd", 2 + 8 * (1 + 2 + 1), 2 + 8 * (1 + 2 + 1),
       "eight branches to a 32-bit target at an odd halfword: P = 2"},
      {"flash_cold", 36 + 9 * 3, 37, "nine 64-bit words fetched from flash, three wait states each"},
      {"flash_warm", 36, 37, "the same words from the instruction cache: no wait"},
  };
  // A literal load that misses the data cache reads the flash while the
  // fetch wants it too: the wait states and a cycle more, each (the
  // instruction cache's share is the same with NOPs in their place).
  constexpr int kLiteralMissCycles = 3 + 1;
  for (const emu::CycleModel model : {emu::CycleModel::Board, emu::CycleModel::Ideal}) {
    emu::Emulator e(image, model);
    ASSERT_TRUE(e.ok()) << e.error();
    e.runUntil(kSecond / 100);
    ASSERT_EQ(word(e, "unexpected_exception"), 0u);
    for (const Case& c : cases)
      EXPECT_NEAR(static_cast<int>(word(e, c.result)), model == emu::CycleModel::Board ? c.board : c.ideal, 1)
          << c.result << ": " << c.why << (model == emu::CycleModel::Board ? "" : ", ideal model");
    const int literals = static_cast<int>(word(e, "literals_cold")) - static_cast<int>(word(e, "literals_warm"));
    const int none = static_cast<int>(word(e, "no_literals_cold")) - static_cast<int>(word(e, "no_literals_warm"));
    EXPECT_NEAR(literals - none, model == emu::CycleModel::Board ? 8 * kLiteralMissCycles : 0, 2)
        << "eight literal loads from a cold data cache" << (model == emu::CycleModel::Board ? "" : ", ideal model");
  }
}

// A peripheral read holds the processor for its bus: one cycle more on AHB,
// two APB clocks through a bridge, so on APB1 as many more as its prescaler
// (RCC CFGR PPRE1, which the program sets) divides the clock, plus the wait
// for the APB clock's edge. A read right after a write waits while the write
// buffer drains the write over the same bridge.
TEST(EmuCycleCosts, APeripheralAccessCostsWhatItsBusAndPrescalerGiveAndWaitsForABufferedWrite) {
  REQUIRE_TEST_IMAGES();
  emu::Emulator e(load(testImage("bus_costs")));
  ASSERT_TRUE(e.ok()) << e.error();
  e.runUntil(kSecond / 100);
  ASSERT_EQ(word(e, "unexpected_exception"), 0u);
  const uint32_t results = address(e.image(), "results");
  auto figure = [&](int k) {
    uint32_t v = 0;
    EXPECT_TRUE(e.memory().read32(results + 4 * k, v));
    return static_cast<int>(v);
  };
  // Eight accesses per figure, read at the 4 MHz reset clock: each figure
  // may round by one.
  const int apb2 = figure(1);
  const int dividers[] = {1, 2, 4};
  for (int k = 0; k < 3; ++k) {
    const int d = dividers[k];
    SCOPED_TRACE("APB1 at HCLK / " + std::to_string(d));
    EXPECT_NEAR(figure(3 * k + 1), apb2, 1) << "APB2 keeps its prescaler of 1";
    // Two APB1 clocks of d cycles each, and 0..d-1 for the clock's edge.
    const int apb1 = figure(3 * k);
    EXPECT_GE(apb1 - apb2, 8 * 2 * (d - 1) - 1);
    EXPECT_LE(apb1 - apb2, 8 * 3 * (d - 1) + 1);
    // Each write drains in what a read takes; the read after it waits for
    // that, beyond the store's own cycle.
    const int writes = figure(3 * k + 2) - apb1;
    EXPECT_GE(writes, 8 * 2 * d - 1);
    EXPECT_LE(writes, 8 * 3 * d + 1);
  }
}

// With FLASH_ACR.SLEEP_PD the flash is powered down while the core sleeps,
// and every wake-up waits for it to power up again before the vector and
// the handler can be fetched; without it the flash stays idle.
TEST(EmuCycleCosts, AWakeUpWaitsForTheFlashToPowerUpWhenSleepPowerDownIsSet) {
  REQUIRE_TEST_IMAGES();
  for (const emu::CycleModel model : {emu::CycleModel::Board, emu::CycleModel::Ideal}) {
    emu::Emulator e(load(testImage("sleep_flash")), model);
    ASSERT_TRUE(e.ok()) << e.error();
    e.runUntil(kSecond / 10);
    ASSERT_EQ(word(e, "unexpected_exception"), 0u);
    ASSERT_GT(word(e, "tick_count"), 100u);
    const int idle = static_cast<int>(word(e, "latency_idle"));
    const int poweredDown = static_cast<int>(word(e, "latency_powered_down"));
    EXPECT_NEAR(poweredDown - idle,
                model == emu::CycleModel::Board ? static_cast<int>(emu::kFlashPowerUpCost.nominal) : 0, 2)
        << (model == emu::CycleModel::Board ? "board model" : "ideal model");
  }
}

// ---- the image on the board's cycle model -------------------------------------------

namespace {

std::vector<uint8_t> fullRateText(size_t bytes) {
  std::vector<uint8_t> text;
  for (size_t i = 0; text.size() < bytes; ++i)
    text.push_back(static_cast<uint8_t>(i % 74 == 72 ? '\r' : i % 74 == 73 ? '\n' : 'A' + i % 26));
  return text;
}

constexpr int kUsbChannelException = 16 + 16;  // DMA1 channel 6

}  // namespace

// The frame event's handler ends well before the window's first line event,
// and every row of every window, the first included, starts at the same
// point of its line: the video handlers run from SRAM2, so what the thread
// left in the flash caches changes nothing. The one late row is the first
// after reset (the full start).
TEST(EmuBoardModel, EveryRowButTheFirstAfterResetStartsAtTheSameDelayAndTheFrameEventKeepsAMargin) {
  REQUIRE_FIRMWARE();
  EmuRun e({}, {}, emu::CycleModel::Board);
  ASSERT_EQ(e.emu->runUntil(kSecond), emu::StopReason::TimeLimit);
  ASSERT_TRUE(e.monitor.hasCompleteFrame());
  const emu::RunStats& s = e.emu->stats();
  int64_t margin = 0;
  ASSERT_TRUE(s.frameEventMargin(margin));
  EXPECT_GE(margin, 60) << "cycles from the frame event's handler's end to the window's first line event";
  // On the monitor, in the last frame: every row starts together.
  const std::vector<int64_t> first = e.monitor.rowFirstPixelCycles();
  ASSERT_EQ(first.size(), 480u);
  for (size_t r = 1; r < first.size(); ++r) ASSERT_EQ(first[r], first[0]) << "row " << r;
  // And in the report, over the whole run.
  const auto byCause = s.lateRowsByCause();
  EXPECT_EQ(byCause, (std::map<int, uint64_t>{{emu::RunStats::kFirstRow, 1}}));
  EXPECT_GT(s.pixelDelay().count(), 30u * 480u);
  // The thread's code runs from flash through its caches all the same.
  EXPECT_GT(e.emu->cpu().flash().icacheMisses(), 0u);
  EXPECT_GT(e.emu->cpu().flash().stallCycles(), 0u);
}

TEST(EmuBoardModel, AFormFeedCostsWhatWasDrawnNotTheWholeScreen) {
  REQUIRE_FIRMWARE();
  // The thread's cycles inside the clear (handlers excluded) for the form
  // feed that ends each input; the first form feed clears the test pattern.
  // A screen holding a few cells clears in a small part of the time a full
  // screen takes, and a black screen at once. The first column is the case
  // that shows whether the clear follows how far each band was drawn: every
  // band holds something, but only its first byte.
  auto clearCycles = [](const std::string& drawn) -> int64_t {
    const std::string text = "\f" + drawn + "\f";
    EmuRun e(std::vector<uint8_t>(text.begin(), text.end()), {}, emu::CycleModel::Board);
    emu::Cpu& cpu = e.emu->cpu();
    emu::TestProbe& probe = e.emu->probe();
    std::vector<int64_t> costs;
    int64_t entered = -1;
    std::set<uint32_t> returns;
    probe.everyTimeAt(address(e.image, "vidClearScreen"), [&] {
      entered = static_cast<int64_t>(cpu.threadTime());
      const uint32_t lr = e.emu->debugger().readRegister(emu::CoreReg::Lr) & ~1u;
      if (!returns.insert(lr).second) return;
      probe.everyTimeAt(lr, [&] {
        if (entered < 0) return;
        costs.push_back(static_cast<int64_t>(cpu.threadTime()) - entered);
        entered = -1;
      });
    });
    e.emu->runUntil(kSecond / 2 + e.usb->frameCycles() * static_cast<sim::Cycles>(text.size() + 200));
    EXPECT_TRUE(e.usb->drained());
    EXPECT_FALSE(cpu.hardFaulted());
    std::vector<uint8_t> black(480 * 79, 0);
    EXPECT_EQ(e.fb(), black) << "the screen is black after the last form feed";
    // The start-up's own clear, then the two form feeds.
    EXPECT_EQ(costs.size(), 3u);
    return costs.empty() ? 0 : costs.back();
  };
  std::string full;
  for (int i = 0; i < 78 * 60; ++i) full += static_cast<char>('A' + i % 26);
  std::string column;
  for (int row = 0; row < 60; ++row) column += "|\r";
  const int64_t fullScreen = clearCycles(full);
  const int64_t oneCell = clearCycles("x");
  const int64_t firstColumn = clearCycles(column);
  const int64_t blackScreen = clearCycles("");
  EXPECT_GT(fullScreen, 60 * 158) << "a word store for each of the 37,920 bytes";
  EXPECT_LT(oneCell, fullScreen / 20) << oneCell << " against " << fullScreen << " cycles";
  EXPECT_LT(firstColumn, fullScreen / 2) << firstColumn << " against " << fullScreen << " cycles";
  EXPECT_LT(blackScreen, 50) << blackScreen << " cycles";
}

// A host whose clock is not the board's makes the USB channel's
// transfer-complete interrupt come at a phase that drifts against the line:
// it delays no row, because it is taken only once the window has closed;
// and each lap of the ring still gets its handler. A host far off gives
// framing errors (a stop bit read low), and the run goes on.
TEST(EmuBoardModel, AHostOffTheBoardsRateDelaysNoRowAndFarOffGivesFramingErrors) {
  REQUIRE_FIRMWARE();
  struct Case {
    const char* name;
    uint32_t baud;
    bool framingErrors;
  };
  const Case cases[] = {
      {"in step", 115200, false},  {"0.5 % slow", 114624, false}, {"0.5 % fast", 115776, false},
      {"1 % slow", 114048, false}, {"1 % fast", 116352, false},   {"6 % slow", 108288, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmuRun e(fullRateText(40000), {}, emu::CycleModel::Board, c.baud);
    ASSERT_EQ(e.emu->runUntil(3 * kSecond), emu::StopReason::TimeLimit);
    EXPECT_FALSE(e.emu->cpu().hardFaulted());
    const emu::RunStats& s = e.emu->stats();
    uint32_t isr = 0;
    ASSERT_TRUE(e.emu->board().bus.read(sim::blocks::kUsart2.addr("ISR"), 4, isr));
    EXPECT_EQ((isr & 2u) != 0, c.framingErrors) << "USART2 ISR FE, ISR = " << hex(isr);
    if (c.framingErrors) continue;
    // No row late but the first after reset. DMA arbitration (a receive
    // transfer holding the DMA controller's one port as a row's request asks
    // for it) may still cost a row a few pixel clocks: counted apart, and
    // bounded by the spread.
    EXPECT_EQ(s.lateRowsByCause(), (std::map<int, uint64_t>{{emu::RunStats::kFirstRow, 1}}));
    EXPECT_LE(s.portHeldMostClocks(), 4u);
    uint64_t spread = 0;
    ASSERT_TRUE(s.rowStartSpread(spread));
    EXPECT_LE(spread, 4u);
    e.emu->stats().sampleRing();
    const uint64_t laps = s.bytesStored() / 256;
    ASSERT_GT(laps, 50u);
    ASSERT_TRUE(s.handlerCycles().count(kUsbChannelException));
    const uint64_t runs = s.handlerCycles().at(kUsbChannelException).count();
    EXPECT_LE(runs, laps);
    EXPECT_GE(runs + 1, laps) << "a lap's handler waits at most until the window closes";
  }
}

namespace {

// When each SysTick handler starts, against the HSYNC edges (TIM1's channel 1,
// at a fixed count of its line).
class TickAgainstLine : public sim::VideoSignals {
 public:
  void hsync(sim::Cycles t, bool level) override {
    if (!level) lastFall_ = t;
  }
  void vsync(sim::Cycles, bool) override {}
  void pixels(sim::Cycles, const uint8_t*, size_t, sim::Cycles) override {}
  // Cycles from the last HSYNC fall to the tick, once the line runs.
  void tick(sim::Cycles t) {
    if (lastFall_) phases.push_back(static_cast<int64_t>(t - lastFall_));
  }
  std::vector<int64_t> phases;

 private:
  sim::Cycles lastFall_ = 0;
};

}  // namespace

// --tick-phase P: SysTick's interrupt falls P cycles after a TIM1 update,
// whatever the firmware does, so its handler starts at a fixed distance
// from the line's HSYNC edge: that distance moves with P, one for one (the
// tick being 31.5 lines, the two phases P and P + 800 alternate).
TEST(EmuBoardModel, TheTickPhaseOptionPutsSysTickAtThatPhaseOfTheLine) {
  REQUIRE_FIRMWARE();
  const int64_t phases[] = {40, 700, 1234};
  int64_t offset = -1;  // tick handler start - HSYNC fall - P, mod 800: the same for every P
  for (const int64_t p : phases) {
    SCOPED_TRACE(p);
    EmuRun e({}, {}, emu::CycleModel::Board);
    TickAgainstLine rec;
    e.emu->board().video.add(rec);
    e.emu->lockTickPhase(static_cast<sim::Cycles>(p));
    const emu::ElfSymbol* handler = e.image.symbol("SysTick_Handler");
    ASSERT_NE(handler, nullptr);
    e.emu->probe().everyTimeAt(handler->value, [&] { rec.tick(e.emu->now()); });
    ASSERT_EQ(e.emu->runUntil(kSecond), emu::StopReason::TimeLimit);
    ASSERT_GT(rec.phases.size(), 400u);
    std::vector<int64_t> seen;
    for (const int64_t d : rec.phases) seen.push_back((((d - p) % 800) + 800) % 800);
    std::sort(seen.begin(), seen.end());
    // One distance, but for a few cycles of entry (asleep or tail-chained,
    // the vector from the cache or not), and for the ticks whose interrupt
    // waits for a video handler still running at one of the two phases.
    const int64_t least = seen.front();
    const auto near = std::count_if(seen.begin(), seen.end(), [least](int64_t v) { return v - least <= 12; });
    EXPECT_GT(near, static_cast<long>(seen.size() / 3)) << "distances from " << least << " to " << seen.back();
    if (offset < 0) offset = least;
    EXPECT_NEAR(least, offset, 4);
  }
}

// ---- signals through the pins ------------------------------------------------------

namespace {

// Counts what reaches the wires.
class WireCounter : public sim::VideoSignals {
 public:
  uint64_t hsyncEdges = 0, vsyncEdges = 0, pixelBytes = 0;
  void hsync(sim::Cycles, bool) override { ++hsyncEdges; }
  void vsync(sim::Cycles, bool) override { ++vsyncEdges; }
  void pixels(sim::Cycles, const uint8_t*, size_t count, sim::Cycles) override { pixelBytes += count; }
};

}  // namespace

TEST(EmuPins, WithoutItsPinSetUpASignalDoesNotReachTheWireOrTheReceiver) {
  REQUIRE_FIRMWARE();
  // After start-up the pin is put back as reset leaves it (analog mode,
  // AF 0), or the port's clock is switched off again: as if the firmware's
  // set-up of it were missing.
  struct Case {
    const char* what;
    uint32_t reg, mask, value;  // register, bits and their value after reset
    bool picture, hsync, vsync, input;
  };
  constexpr uint32_t kGpioA = sim::blocks::kGpioA.base, kGpioB = sim::blocks::kGpioB.base,
                     kAhb2enr = sim::blocks::kRcc.addr("AHB2ENR");
  const Case cases[] = {
      {"nothing undone", kGpioA, 0, 0, true, true, true, true},
      {"PB5 mode", kGpioB, 3u << 10, 3u << 10, false, true, true, true},
      {"PB5 alternate function", kGpioB + 0x20, 0xFu << 20, 0, false, true, true, true},
      {"GPIOB clock", kAhb2enr, 1u << 1, 0, false, true, true, true},
      {"PA8 mode", kGpioA, 3u << 16, 3u << 16, true, false, true, true},
      {"PA0 alternate function", kGpioA + 0x20, 0xFu, 0, true, true, false, true},
      {"PA15 alternate function", kGpioA + 0x24, 0xFu << 28, 0, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = "through the pin";
    EmuRun e;
    ASSERT_EQ(e.emu->runUntil(kSecond / 2), emu::StopReason::TimeLimit);
    WireCounter wires;
    e.emu->board().video.add(wires);
    uint32_t v = 0;
    ASSERT_TRUE(e.emu->board().bus.read(c.reg, 4, v));
    ASSERT_TRUE(e.emu->board().bus.write(c.reg, (v & ~c.mask) | c.value, 4));
    sim::SerialSource host(e.emu->board().sched, e.emu->board().usart2, std::vector<uint8_t>(text.begin(), text.end()),
                           e.emu->now());
    ASSERT_EQ(e.emu->runUntil(kSecond / 2 + kSecond / 10), emu::StopReason::TimeLimit);
    EXPECT_EQ(wires.pixelBytes > 0, c.picture) << wires.pixelBytes << " bytes on MOSI";
    EXPECT_EQ(wires.hsyncEdges > 0, c.hsync) << wires.hsyncEdges << " HSYNC edges";
    EXPECT_EQ(wires.vsyncEdges > 0, c.vsync) << wires.vsyncEdges << " VSYNC edges";
    e.emu->stats().sampleRing();
    EXPECT_EQ(e.emu->stats().bytesStored() == text.size(), c.input) << e.emu->stats().bytesStored() << " bytes";
  }
}

TEST(EmuCycleCosts, AnInterruptIsTakenAtTheInstructionWhereItBecomesDueInsideABlock) {
  REQUIRE_TEST_IMAGES();
  const emu::ElfImage image = load(testImage("irq_latency"));
  emu::Emulator e(image, emu::CycleModel::Board);
  ASSERT_TRUE(e.ok()) << e.error();
  e.runUntil(kSecond / 10);
  ASSERT_EQ(word(e, "unexpected_exception"), 0u);
  EXPECT_GT(word(e, "tick_count"), 300u);
  // Entry (12, the vector and the handler from a cold flash at no wait
  // states) and the handler's first load: far less than the 200-cycle run
  // the tick falls into.
  EXPECT_LE(word(e, "worst_latency"), 20u);
}
