// The board emulator: a firmware image on the emulated Cortex-M4 (emu/cpu.h)
// against the peripheral models of sim::Board, with the figures of the run.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "board.h"
#include "cpu.h"
#include "debug_agent.h"
#include "test_probe.h"
#include "elf_loader.h"
#include "memory_map.h"
#include "run_figures.h"
#include "run_stats.h"
#include "tick_phase_lock.h"

namespace emu {

class Emulator {
 public:
  explicit Emulator(const ElfImage& image, CycleModel model = CycleModel::Board);

  bool ok() const { return cpu_.ok(); }
  const std::string& error() const { return cpu_.error(); }

  const ElfImage& image() const { return image_; }
  sim::Board& board() { return board_; }
  Memory& memory() { return mem_; }
  Cpu& cpu() { return cpu_; }
  TestProbe& probe() { return probe_; }
  DebugAgent& debugger() { return debugger_; }
  RunStats& stats() { return stats_; }

  // Runs until the time base reaches `until` (absolute, time-base cycles).
  StopReason runUntil(sim::Cycles until) { return cpu_.run(until); }
  sim::Cycles now() const { return cpu_.now(); }

  // A copy of the firmware's framebuffer (firmware_interface.h); false when
  // the image has no such symbol.
  bool framebuffer(std::vector<uint8_t>& out) const;
  // A copy of `n` bytes of the RAM variable `symbol` as the firmware holds
  // it now; false when the image has no such symbol in RAM.
  bool ramVariable(const char* symbol, size_t n, std::vector<uint8_t>& out) const;
  // Addresses of the WFI instructions in the image's functions.
  static std::vector<uint32_t> findWfi(const ElfImage& image);

  // Test aid: the tick `uwTick` holds `value` from the moment the core
  // reaches `main`: after the start-up code has zeroed it, before HAL_Init
  // starts counting. False, with `error`, when the image lacks either symbol.
  bool setTickStart(uint32_t value, std::string& error);
  // For sweeps: SysTick's interrupt falls `phase` cycles after a TIM1 update,
  // whatever the firmware sets (sim/chip/tick_phase_lock.h).
  void lockTickPhase(sim::Cycles phase);
  // How the board model picks its uncertain costs (cost_model.h).
  void setCostSpread(const CostSpread& spread) { cpu_.setCostSpread(spread); }

  // One line on why a run stopped early ("" for the time limit).
  std::string stopMessage(StopReason r) const;
  // Names of the handlers, by exception number, from the vector table.
  std::map<int, std::string> handlerNames() const;
  // The figures of the run so far, given the bytes the serial source
  // delivered to USART2 (rendered by report.h).
  RunFigures figures(uint64_t bytesFed, StopReason r);
  // The same as text (writeReport).
  void report(std::ostream& out, uint64_t bytesFed, StopReason r);

 private:
  ElfImage image_;
  Memory mem_;
  sim::Board board_;
  RunStats stats_;
  Cpu cpu_;
  TestProbe probe_{cpu_};
  DebugAgent debugger_{cpu_, mem_};
  std::unique_ptr<sim::TickPhaseLock> tickLock_;
};

}  // namespace emu
