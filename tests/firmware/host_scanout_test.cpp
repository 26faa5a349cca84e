// The scan-out engine of the real program on the models: what the monitor
// shows, and the state the engine leaves after each of its events.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "expected_screen.h"
#include "host_run.h"
#include "serial_source.h"
#include "stm32l4xx_hal.h"
#include "video.h"
#include "stm32l432_blocks.h"

namespace {

using hostrun::HostRun;
using hostrun::kFrameCycles;
using hostrun::kMs;

uint32_t low32(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

TEST(HostScanout, FirstFramesShowTheTestPatternRowByRow) {
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  HostRun r;
  struct Seen {
    std::vector<uint8_t> picture;
    std::vector<int64_t> firstPixel;
  };
  std::vector<Seen> frames;
  r.monitor.onFrame([&](const std::vector<uint8_t>& pic, uint64_t index) {
    frames.push_back({pic, r.monitor.rowFirstPixelCycles()});
    // The sync timing is measured from the second frame on: the first line
    // starts when the line timer's output is switched on, a few cycles
    // before its counter runs.
    if (index == 1) r.monitor.resetStats();
  });
  r.system.run(200 * kMs);

  // Frame 0 is the one the frame timer's output starts; the first window
  // opens in it, 35 lines after the line timer starts.
  ASSERT_GE(frames.size(), 5u);
  const std::vector<uint8_t> want = expect::pictureOf(expect::testPattern().data());
  const int width = sim::VgaMonitor::kWidth;
  for (size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const Seen& s = frames[f];
    for (int row = 1; row < 480; ++row)
      ASSERT_EQ(s.firstPixel[row], s.firstPixel[1]) << "row " << row << " starts at another time than row 1";
    if (f == 0) {
      // The first row after reset goes out through the full start, later
      // within its line than every later row: it shows shifted right.
      const int64_t lateBy = s.firstPixel[0] - s.firstPixel[1];
      ASSERT_GT(lateBy, 0);
      const int shift = static_cast<int>(lateBy / 2);
      for (int x = 0; x < width; ++x) {
        const uint8_t w = x >= shift ? want[x - shift] : 0;
        ASSERT_EQ(s.picture[x], w) << "row 0, column " << x;
      }
      const std::vector<uint8_t> rest(s.picture.begin() + width, s.picture.end());
      const std::vector<uint8_t> wantRest(want.begin() + width, want.end());
      EXPECT_TRUE(rest == wantRest) << expect::describeDifference(rest, wantRest, width);
    } else {
      EXPECT_EQ(s.firstPixel[0], s.firstPixel[1]);
      EXPECT_TRUE(s.picture == want) << expect::describeDifference(s.picture, want, width);
    }
  }
  const sim::VgaMonitor::SyncStats& st = r.monitor.stats();
  EXPECT_EQ(st.linePeriodCycles.min, 1600u);
  EXPECT_EQ(st.linePeriodCycles.max, 1600u);
  EXPECT_EQ(st.hsyncLowCycles.min, 96u * 2);
  EXPECT_EQ(st.hsyncLowCycles.max, 96u * 2);
  EXPECT_EQ(st.linesPerFrame.min, 525u);
  EXPECT_EQ(st.linesPerFrame.max, 525u);
  EXPECT_EQ(st.vsyncLowCycles.min, 2u * 1600);
  EXPECT_EQ(st.vsyncLowCycles.max, 2u * 1600);
}

TEST(HostScanout, EachRowCompleteArmsTheNextRowAndTheLastClosesTheWindow) {
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  HostRun r;
  vgaterm_host::HostSystem& sys = r.system;
  int cparWrites = 0;
  uint32_t cparValue = 0;
  const uint32_t cparAddr = sim::blocks::kDma1.addr("CPAR3");
  sys.setAccessHook([&](uint32_t addr, uint64_t value, bool write) {
    if (!write) return;
    if (addr == cparAddr) {
      ++cparWrites;
      cparValue = static_cast<uint32_t>(value);
    }
  });
  int framesOpened = 0;
  int rowsThisWindow = 0;
  std::vector<int> rowsPerWindow;
  int failures = 0;
  sys.setAfterHandler([&](int e) {
    if (e == hostrun::kTim2) {
      ++framesOpened;
      EXPECT_EQ(rowsThisWindow, 0) << "a frame event found the window open";
      EXPECT_TRUE(r.board().scb.sleepOnExit());
      return;
    }
    if (e != hostrun::kDmaChannel3) return;
    const int k = ++rowsThisWindow;
    const uint32_t cndtr = sys.peek(&DMA1_Channel3->CNDTR);
    const uint32_t cmar = sys.peek(&DMA1_Channel3->CMAR);
    const uint32_t ccr = sys.peek(&DMA1_Channel3->CCR);
    const uint32_t cr2 = sys.peek(&SPI1->CR2);
    const uint32_t cr1 = sys.peek(&SPI1->CR1);
    const uint8_t* next = k == 480 ? &fb[0][0] : &fb[0][0] + 79 * k;
    const bool ok = cndtr == 79 && cmar == low32(next) && (ccr & DMA_CCR_EN) && !(cr2 & SPI_CR2_TXDMAEN) &&
                    (cr1 & SPI_CR1_SPE) && r.board().scb.sleepOnExit() == (k < 480);
    if (!ok && failures++ < 5)
      ADD_FAILURE() << "after row " << k << ": CNDTR " << cndtr << ", CMAR 0x" << std::hex << cmar << " (want 0x"
                    << low32(next) << "), CCR 0x" << ccr << ", SPI CR2 0x" << cr2 << ", CR1 0x" << cr1 << std::dec
                    << ", sleep-on-exit " << r.board().scb.sleepOnExit();
    if (k == 480) {
      rowsPerWindow.push_back(rowsThisWindow);
      rowsThisWindow = 0;
    }
  });
  sys.run(6 * kFrameCycles);

  EXPECT_GE(framesOpened, 5);
  EXPECT_EQ(rowsPerWindow.size(), static_cast<size_t>(framesOpened - (rowsThisWindow > 0 ? 1 : 0)));
  for (int n : rowsPerWindow) EXPECT_EQ(n, 480);
  // The full start, the only write of the peripheral address, runs once.
  EXPECT_EQ(cparWrites, 1);
  EXPECT_EQ(cparValue, low32(&SPI1->DR));
}

// A row whose transfer fails (the chip's bus error: the channel stops and
// raises its transfer-error flag) ends in the same handler as a completed
// one: the next row is armed and the window still closes after 480 rows.
TEST(HostScanout, ARowWhoseTransferFailsEndsLikeACompletedOne) {
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  HostRun r;
  vgaterm_host::HostSystem& sys = r.system;
  sim::Board& board = r.board();
  const uint32_t ccr = sim::blocks::kDma1.addr("CCR3"), cmar = sim::blocks::kDma1.addr("CMAR3");
  int row = 0, windows = 0, failedRowsEnded = 0;
  bool broken = false;
  std::vector<int> rowsPerWindow;
  uint32_t armedAfterFailure = 0;
  sys.setAfterHandler([&](int e) {
    if (e == hostrun::kTim2) {
      ++windows;
      return;
    }
    if (e != hostrun::kDmaChannel3) return;
    ++row;
    if (broken && failedRowsEnded == 0) {
      failedRowsEnded = row;
      armedAfterFailure = sys.peek(&DMA1_Channel3->CMAR);
    }
    if (windows == 2 && row == 100 && !broken) {
      // Row 100 is armed: aim it where no memory answers.
      broken = true;
      uint32_t v = 0;
      board.bus.read(ccr, 4, v);
      board.bus.write(ccr, v & ~DMA_CCR_EN, 4);
      board.bus.write(cmar, 0x30000000u, 4);
      board.bus.write(ccr, v, 4);
    }
    if (row == 480) {
      rowsPerWindow.push_back(row);
      row = 0;
    }
  });
  sys.run(4 * hostrun::kFrameCycles);
  ASSERT_TRUE(broken);
  EXPECT_EQ(failedRowsEnded, 101) << "the failed row ends in the row-complete handler";
  EXPECT_EQ(armedAfterFailure, low32(&fb[101][0])) << "and the row after it is armed";
  ASSERT_GE(rowsPerWindow.size(), 2u);
  for (int n : rowsPerWindow) EXPECT_EQ(n, 480);
}

TEST(HostScanout, MainLoopRunsOnlyWhileTheWindowIsClosed) {
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  HostRun r;
  vgaterm_host::HostSystem& sys = r.system;
  uint64_t threadYields = 0, inWindow = 0;
  uint32_t firstBadLine = 0;
  std::vector<uint64_t> yieldsPerFrame;
  sys.setThreadHook([&] {
    if (sys.counters().perException[hostrun::kTim2] == 0) return;  // before the first window
    const uint64_t frame = r.monitor.framesCompleted();
    if (yieldsPerFrame.size() <= frame) yieldsPerFrame.resize(frame + 1, 0);
    ++yieldsPerFrame[frame];
    ++threadYields;
    // TIM2 counts lines: rows 0..479 go out on lines 35..514, and the last
    // row completes late in line 514. The frame event at the start of line
    // 35 is taken at the thread's next yield point.
    const uint32_t line = sys.peek(&TIM2->CNT);
    if (line > 35 && line < 514) {
      if (inWindow++ == 0) firstBadLine = line;
    }
  });
  sys.run(10 * kFrameCycles);
  EXPECT_GT(threadYields, 0u);
  EXPECT_EQ(inWindow, 0u) << "thread code ran on line " << firstBadLine;
  // Every blanking interval after the first window lets the loop run, and
  // for a long time: 45 lines of 32 us at 18 cycles per pass.
  ASSERT_GE(yieldsPerFrame.size(), 9u);
  for (size_t f = 2; f + 1 < yieldsPerFrame.size(); ++f) EXPECT_GT(yieldsPerFrame[f], 1000u) << "frame " << f;
}

// The receive channels interrupt once per 256 bytes at whatever moment the
// 256th byte lands. Their handlers run only where no video event can be
// waiting for them: right after the row-complete handler that closes the
// window (tail-chained, before the thread resumes), never in the window and
// never later in the blanking, where one could still run at the frame event.
// Every lap of each ring still gets its handler, whose flag it clears.
TEST(HostScanout, ReceiveInterruptsRunRightAfterTheWindowClosesAndNowhereElse) {
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  HostRun r;
  vgaterm_host::HostSystem& sys = r.system;
  std::vector<uint8_t> usb(256 * 9), cmos(256 * 5);
  for (size_t i = 0; i < usb.size(); ++i) usb[i] = static_cast<uint8_t>('a' + i % 26);
  for (size_t i = 0; i < cmos.size(); ++i) cmos[i] = static_cast<uint8_t>('A' + i % 26);
  sim::SerialSource usbLine(r.board().sched, r.board().usart2, usb);
  sim::SerialSource cmosLine(r.board().sched, r.board().usart1, cmos);
  int rows = 0, previous = 0, misplaced = 0, usbRuns = 0, cmosRuns = 0;
  bool afterClose = false;
  sys.setThreadHook([&] { afterClose = false; });
  sys.setAfterHandler([&](int e) {
    if (e == hostrun::kDmaChannel5 || e == hostrun::kDmaChannel6) {
      (e == hostrun::kDmaChannel6 ? usbRuns : cmosRuns)++;
      if (!afterClose && misplaced++ < 5)
        ADD_FAILURE() << "exception " << e << " ran after exception " << previous << ", " << rows
                      << " rows into the window";
    } else {
      afterClose = e == hostrun::kDmaChannel3 && ++rows == 480;
      if (rows == 480) rows = 0;
    }
    previous = e;
  });
  sys.run(2 * hostrun::kSecond);
  ASSERT_TRUE(usbLine.drained() && cmosLine.drained());
  EXPECT_EQ(usbRuns, 9);
  EXPECT_EQ(cmosRuns, 5);
  EXPECT_EQ(misplaced, 0);
  EXPECT_EQ(sys.peek(&DMA1->ISR) & (DMA_ISR_TCIF5 | DMA_ISR_TCIF6), 0u) << "every transfer-complete flag cleared";
}

// Once the full start has set SPE, SPI1 CR2 is written only to start and
// stop a row's requests (TXDMAEN): the other fields are set up with SPE
// clear, as the reference manual asks, and the error interrupt enable that
// nothing listens to (the SPI1 line is disabled) is not switched per row.
TEST(HostScanout, WhileTheShifterIsEnabledItsControlRegisterTwoOnlySwitchesTheRowRequests) {
  HOSTRUN_REQUIRE_FRESH_PROCESS();
  HostRun r;
  vgaterm_host::HostSystem& sys = r.system;
  const uint32_t cr2Addr = sim::blocks::kSpi1.addr("CR2");
  uint32_t last = 0;
  int writesWithSpe = 0, wrong = 0;
  sys.setAccessHook([&](uint32_t addr, uint64_t value, bool write) {
    if (!write || addr != cr2Addr) return;
    const uint32_t v = static_cast<uint32_t>(value);
    if (sys.peek(&SPI1->CR1) & SPI_CR1_SPE) {
      ++writesWithSpe;
      if ((v ^ last) != SPI_CR2_TXDMAEN && wrong++ < 5)
        ADD_FAILURE() << "CR2 0x" << std::hex << last << " written as 0x" << v << " with SPE set";
    }
    last = v;
  });
  sys.run(3 * kFrameCycles);
  EXPECT_GT(writesWithSpe, 2 * 480) << "two per row: TXDMAEN on at the line event, off when the row completes";
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(sys.peek(&SPI1->CR2) & SPI_CR2_ERRIE) << "the full start's setting stays";
}

}  // namespace
