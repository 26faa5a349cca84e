// The emulator's report on the firmware image: the JSON form holds the same
// figures as the text, with every key a script relies on, and the thread's
// load counts the main-loop passes that had work and no others.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>

#include "tool_run.h"

namespace {

using json = nlohmann::json;
using toolrun::Result;
using toolrun::Workdir;

// Parses strictly: anything but one complete JSON value fails the test.
json parseReport(const std::string& path) {
  const std::string text = toolrun::slurp(path);
  try {
    return json::parse(text);
  } catch (const json::exception& e) {
    ADD_FAILURE() << path << " is no JSON: " << e.what() << "\n" << text;
    return json();
  }
}

Result runEmu(const Workdir& dir, const std::string& args) {
  const toolrun::Tool emu = toolrun::emulator();
  std::string why;
  if (!toolrun::available(emu, why)) {
    ADD_FAILURE() << why;
    return Result{};
  }
  return dir.run(emu, args);
}

uint64_t textFigure(const std::string& report, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(report, m, std::regex(pattern))) {
    ADD_FAILURE() << "no /" << pattern << "/ in\n" << report;
    return 0;
  }
  return std::stoull(m[1]);
}

int64_t signedTextFigure(const std::string& report, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(report, m, std::regex(pattern))) {
    ADD_FAILURE() << "no /" << pattern << "/ in\n" << report;
    return 0;
  }
  return std::stoll(m[1]);
}

TEST(EmuReportJson, HoldsEveryKeyWithTheTextReportsFigures) {
  Workdir dir;
  {
    FILE* f = std::fopen(dir.file("in.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("report\tin JSON\r\n\f", f);
    std::fclose(f);
  }
  const Result r = runEmu(dir, "--input in.txt --report --report-json run.json");
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = parseReport(dir.file("run.json"));
  ASSERT_TRUE(j.is_object());

  for (const char* key : {"emulated_seconds", "thread_load_max_percent", "thread_load_median_percent",
                          "thread_load_min_percent", "thread_share_median_percent"})
    EXPECT_TRUE(j[key].is_number()) << key << ": " << j[key];
  for (const char* key : {"processor_cycles", "bytes_received", "bytes_handed", "bytes_lost", "bytes_waiting",
                          "ring_max", "thread_load_max_interval", "blanking_intervals", "rows", "rows_late",
                          "row_start_min_pclk", "row_start_max_pclk"})
    EXPECT_TRUE(j[key].is_number_unsigned()) << key << ": " << j[key];
  EXPECT_TRUE(j["stopped"].is_null());
  EXPECT_EQ(j["hard_fault"], false);
  // Our firmware keeps the chip's write order: no register write is refused.
  EXPECT_EQ(j["refused_writes"], json::object());
  EXPECT_NE(r.out.find("refused register writes: none\n"), std::string::npos) << r.out;
  // The fields the models leave out that it changes act on nothing here, as
  // their comments in the block tables say; each once, at start-up.
  const json expected = {
      {"GPIOA OSPEEDR.OSPEEDR2", 1},
      {"GPIOA OSPEEDR.OSPEEDR5", 1},
      {"GPIOA OSPEEDR.OSPEEDR9", 1},
      {"GPIOA OSPEEDR.OSPEEDR10", 1},
      {"GPIOA OSPEEDR.OSPEEDR15", 1},
      {"GPIOB OSPEEDR.OSPEEDR5", 1},
      {"TIM1 SMCR.MSM", 1},
      {"TIM1 BDTR.BKP", 1},
      {"TIM1 BDTR.BK2P", 1},
      {"DMA1 CCR3.PL", 1},
      {"SPI1 CR1.CPHA", 1},
      {"SPI1 CR1.BIDIOE", 1},
      {"SCB CPACR.CP10", 1},
      {"SCB CPACR.CP11", 1}};
  EXPECT_EQ(j["unmodelled_writes"], expected) << j["unmodelled_writes"].dump();
  for (const auto& [field, count] : expected.items())
    EXPECT_NE(r.out.find(field + " x" + count.dump()), std::string::npos) << field << "\n" << r.out;

  EXPECT_EQ(j["bytes_received"], 17u);
  EXPECT_EQ(j["bytes_handed"], 17u);
  EXPECT_EQ(j["bytes_lost"], 0u);
  EXPECT_EQ(j["bytes_received"], textFigure(r.out, R"(USART2: (\d+) bytes received)"));
  EXPECT_EQ(j["ring_max"], textFigure(r.out, R"(at most (\d+) bytes waiting at once)"));
  EXPECT_EQ(j["rows"], textFigure(r.out, R"(pixel clocks; \d+ of (\d+) rows)"));
  EXPECT_EQ(j["rows_late"], textFigure(r.out, R"(pixel clocks; (\d+) of \d+ rows)"));
  EXPECT_EQ(j["row_start_min_pclk"], textFigure(r.out, R"(first pixel of the row: min (\d+))"));
  EXPECT_EQ(j["row_start_max_pclk"], textFigure(r.out, R"(first pixel of the row: min \d+, max (\d+))"));
  EXPECT_EQ(j["blanking_intervals"], textFigure(r.out, R"(max [0-9.]+ % \((\d+) intervals\))"));
  EXPECT_EQ(j["thread_load_max_interval"], textFigure(r.out, R"(\(interval (\d+), ending at)"));
  EXPECT_GE(j["thread_load_max_interval"], 1u);
  EXPECT_LE(j["thread_load_max_interval"], j["blanking_intervals"]);
  // The load is part of the thread's running time.
  EXPECT_GT(j["thread_load_max_percent"], 0.0);
  EXPECT_LT(j["thread_load_max_percent"], j["thread_share_max_percent"]);
  EXPECT_LE(j["thread_load_median_percent"], j["thread_load_max_percent"]);
  std::smatch share;
  ASSERT_TRUE(std::regex_search(r.out, share, std::regex(R"(blanking interval: min ([0-9.]+) %, median ([0-9.]+) %)")))
      << r.out;
  EXPECT_EQ(j["thread_share_min_percent"], std::stod(share[1]));
  EXPECT_EQ(j["thread_share_median_percent"], std::stod(share[2]));

  const json& handlers = j["handlers"];
  ASSERT_TRUE(handlers.is_object());
  for (const char* name : {"SysTick_Handler", "TIM1_CC_IRQHandler", "TIM2_IRQHandler", "DMA1_Channel3_IRQHandler"}) {
    ASSERT_TRUE(handlers.contains(name)) << name << " in " << handlers;
    const json& h = handlers[name];
    for (const char* key : {"min", "median", "max", "runs"})
      EXPECT_TRUE(h[key].is_number_unsigned()) << name << "." << key;
    EXPECT_LE(h["min"], h["median"]);
    EXPECT_LE(h["median"], h["max"]);
    EXPECT_GT(h["runs"], 0u);
  }
  // One row-complete per row sent, but for a row still going out at the end.
  const uint64_t rows = j["rows"], completes = handlers["DMA1_Channel3_IRQHandler"]["runs"];
  EXPECT_TRUE(completes == rows || completes + 1 == rows) << completes << " row-completes, " << rows << " rows";
}

// What the serial lines met and how the board fared, in both forms: a host
// that sends from power-on at a rate far off the board's (framing errors,
// bytes lost before the port listens), and a fault that the watchdog ends.
TEST(EmuReportJson, CountsLineErrorsPerUsartResetsWithTheirCauseAndTheWatchdogsRefreshes) {
  Workdir dir;
  {
    FILE* f = std::fopen(dir.file("in.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 20000; ++i) std::fputc(i % 61 == 60 ? '\r' : 'A' + i % 26, f);
    std::fclose(f);
  }
  const Result r = runEmu(dir,
                          "--input in.txt --host-start 0 --host-baud 100000 --inject-fault-at 1 --seconds 2.2 "
                          "--report --report-json run.json");
  ASSERT_EQ(r.status, 5) << r.err;
  const json j = parseReport(dir.file("run.json"));
  ASSERT_TRUE(j.is_object());

  const json& lines = j["line_errors"];
  ASSERT_TRUE(lines.is_object()) << lines;
  for (const char* usart : {"USART1", "USART2"}) {
    SCOPED_TRACE(usart);
    const std::string pattern = std::string(usart) + R"( line: (\d+) frames at the RX pin, (\d+) lost with the )" +
                                R"(receiver off or the pin not routed, (\d+) overruns, (\d+) framing errors, )" +
                                R"((\d+) noise errors)";
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex(pattern))) << r.out;
    const char* keys[] = {"frames", "receiver_off", "overruns", "framing", "noise"};
    for (int k = 0; k < 5; ++k) {
      ASSERT_TRUE(lines[usart][keys[k]].is_number_unsigned()) << keys[k];
      EXPECT_EQ(lines[usart][keys[k]], std::stoull(m[k + 1])) << keys[k];
    }
  }
  // Nothing is wired to USART1 and the firmware pulls its input up.
  EXPECT_EQ(lines["USART1"]["frames"], 0u);
  // The host sent the whole file; before the port listened, and again while
  // the board was reset and starting, its bytes were lost at the pin; at
  // 100000 baud the board's receiver reads many stop bits low.
  EXPECT_EQ(lines["USART2"]["frames"], 20000u);
  EXPECT_GT(lines["USART2"]["receiver_off"], 4000u);
  EXPECT_GT(lines["USART2"]["framing"], 1000u);
  EXPECT_GT(j["bytes_lost"], 4000u);

  ASSERT_TRUE(j["resets"].is_array());
  ASSERT_EQ(j["resets"].size(), 1u) << j["resets"];
  EXPECT_EQ(j["resets"][0]["cause"], "independent watchdog (timeout)");
  EXPECT_GT(j["resets"][0]["seconds"], 1.2);
  EXPECT_LE(j["resets"][0]["seconds"], 1.25);
  EXPECT_NE(r.out.find("resets: 1 (independent watchdog (timeout) at 1.2"), std::string::npos) << r.out;
  // Started again, the watchdog runs with its quarter-second timeout; the
  // longest time it went without a refresh is the start-up's, from its start
  // to the first pass of the main loop, far inside the timeout.
  EXPECT_EQ(j["watchdog_timeout_seconds"], 0.25);
  EXPECT_GT(j["watchdog_refreshes"], 1000u);
  EXPECT_LT(j["watchdog_longest_refresh_gap_seconds"], 0.25 / 4);
  EXPECT_NE(r.out.find("watchdog: timeout 250.0 ms;"), std::string::npos) << r.out;
}

// The loop polls the ring whenever it has nothing to do, so its running time
// is nearly all of every blanking interval; the load leaves the idle passes
// out and keeps the ones that handed a byte over or ran the demo.
TEST(EmuReportJson, ThreadLoadCountsOnlyPassesWithAByteOrTheDemo) {
  struct Case {
    const char* what;
    std::string args;
    bool loaded;
  };
  const Case cases[] = {
      {"no input, no demo", "--seconds 1", false},
      {"a line of text", "--input in.txt --seconds 1", true},
      // The demo starts once the tick is a minute past the last byte (none).
      {"the demo typing", "--tick-start 60001 --seconds 2", true},
  };
  for (const Case& c : cases) {
    Workdir dir;
    FILE* f = std::fopen(dir.file("in.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("The quick brown fox jumps over the lazy dog.\r\n", f);
    std::fclose(f);
    const Result r = runEmu(dir, c.args + " --report-json run.json");
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    const json j = parseReport(dir.file("run.json"));
    ASSERT_TRUE(j["thread_load_max_percent"].is_number()) << c.what;
    EXPECT_GT(j["thread_share_median_percent"], 80.0) << c.what << ": the loop polls when idle";
    if (c.loaded)
      EXPECT_GT(j["thread_load_max_percent"], 1.0) << c.what;
    else
      EXPECT_EQ(j["thread_load_max_percent"], 0.0) << c.what;
    EXPECT_EQ(j["thread_load_median_percent"], 0.0) << c.what << ": most intervals have nothing to do";
  }
}

TEST(EmuReportJson, AFileThatCannotBeWrittenFailsTheRunWithOneLine) {
  Workdir dir;
  const Result r = runEmu(dir, "--seconds 0.1 --report-json no/such/dir/run.json");
  EXPECT_EQ(r.status, 2) << "checked before the run";
  EXPECT_NE(r.err.find("vgaterm-emu: cannot write 'no/such/dir/run.json'"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace

// Why rows start late, the frame event's margin and the flash figures, on
// both cycle models; the late rows add up the same by lateness and by cause.
TEST(EmuReportJson, SaysWhyRowsAreLateTheFrameEventsMarginAndTheFlashFigures) {
  for (const char* model : {"board", "ideal"}) {
    SCOPED_TRACE(model);
    Workdir dir;
    const Result r = runEmu(dir, std::string("--seconds 0.5 --report --report-json run.json --cycle-model ") + model);
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = parseReport(dir.file("run.json"));
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["cycle_model"], model);
    for (const char* key : {"rows_late_by_pclk", "rows_late_by_cause"}) {
      ASSERT_TRUE(j[key].is_object()) << key;
      uint64_t sum = 0;
      for (const auto& [name, n] : j[key].items()) sum += n.get<uint64_t>();
      EXPECT_EQ(sum, j["rows_late"]) << key << ": " << j[key];
    }
    EXPECT_EQ(j["rows_late_by_cause"]["full start (first row after reset)"], 1u);
    ASSERT_TRUE(j["frame_event_margin_min_cycles"].is_number_integer());
    EXPECT_GT(j["frame_event_margin_min_cycles"], 0);
    EXPECT_EQ(j["frame_event_margin_min_cycles"],
              textFigure(r.out, R"(to the next line event: at least (\d+) cycles)"));
    for (const char* key : {"icache_misses", "dcache_misses", "flash_stall_cycles"}) {
      ASSERT_TRUE(j[key].is_number_unsigned()) << key;
      if (std::string(model) == "board")
        EXPECT_GT(j[key], 0u) << key;
      else
        EXPECT_EQ(j[key], 0u) << key << ": the ideal model has no flash wait states";
    }
    EXPECT_EQ(j["flash_stall_cycles"], textFigure(r.out, R"(flash wait-state stalls (\d+) cycles)"));

    // What a viewer sees: how far apart the rows after the first start.
    ASSERT_TRUE(j["row_start_spread_pclk"].is_number_unsigned());
    EXPECT_EQ(j["row_start_spread_pclk"], textFigure(r.out, R"(over the rows after the first\): (\d+) pixel clocks)"));
    EXPECT_LE(j["row_start_spread_pclk"],
              j["row_start_max_pclk"].get<uint64_t>() - j["row_start_min_pclk"].get<uint64_t>());
    // Each video handler's slack to the next video event. After the frame
    // event comes the window's first line event: its slack is that margin,
    // found by other code. Idle, the line and row handlers end well before
    // the next event.
    const json& slack = j["handler_slack_min_cycles"];
    ASSERT_TRUE(slack.is_object());
    EXPECT_EQ(slack.size(), 3u) << slack;
    for (const char* h : {"TIM1_CC", "TIM2", "DMA1_Channel3"}) {
      ASSERT_TRUE(slack[h].is_number_integer()) << h << ": " << slack;
      EXPECT_EQ(slack[h], signedTextFigure(r.out, std::string(h) + " (-?\\d+) cycles")) << h;
    }
    EXPECT_EQ(slack["TIM2"], j["frame_event_margin_min_cycles"]);
    EXPECT_GT(slack["TIM1_CC"], 500);
    EXPECT_GT(slack["DMA1_Channel3"], 0);
  }
}

// The board model's unknowns: a seed draws one chip within the cost table's
// ranges (the same seed, the same run; another seed, another chip), and
// "worst" takes the top of every range with the flash caches flushed at
// every exception entry, which costs every handler more than the nominal chip.
TEST(EmuReportJson, ACostSpreadSeedGivesTheSameRunAndWorstCostsEveryHandlerMore) {
  struct Run {
    const char* args;
    json report;
  };
  Run runs[] = {
      {"", {}}, {"--cost-spread 7", {}}, {"--cost-spread 7", {}}, {"--cost-spread 8", {}}, {"--cost-spread worst", {}}};
  for (Run& run : runs) {
    Workdir dir;
    const Result r = runEmu(dir, std::string("--seconds 0.6 --report-json run.json ") + run.args);
    ASSERT_EQ(r.status, 0) << run.args << ": " << r.err;
    run.report = parseReport(dir.file("run.json"));
    ASSERT_TRUE(run.report["handlers"].is_object()) << run.args;
  }
  EXPECT_EQ(runs[1].report, runs[2].report) << "the same seed";
  EXPECT_NE(runs[1].report["processor_cycles"], runs[3].report["processor_cycles"]) << "another seed";
  EXPECT_NE(runs[0].report["processor_cycles"], runs[1].report["processor_cycles"])
      << "a seed against the nominal chip";
  const json& nominal = runs[0].report["handlers"];
  const json& worst = runs[4].report["handlers"];
  // A handler that reads a peripheral or runs from flash (where the worst
  // chip's caches are flushed at every exception) costs more; the frame
  // event's runs from SRAM2 and reads nothing, and costs the same.
  for (const char* h : {"SysTick_Handler", "TIM1_CC_IRQHandler", "DMA1_Channel3_IRQHandler"}) {
    ASSERT_TRUE(nominal.contains(h) && worst.contains(h)) << h;
    EXPECT_GT(worst[h]["min"], nominal[h]["min"]) << h;
  }
  ASSERT_TRUE(nominal.contains("TIM2_IRQHandler") && worst.contains("TIM2_IRQHandler"));
  EXPECT_GE(worst["TIM2_IRQHandler"]["min"], nominal["TIM2_IRQHandler"]["min"]);
  EXPECT_GT(runs[4].report["row_start_min_pclk"], runs[0].report["row_start_min_pclk"]) << "a slower DMA start";
}
