// The debugger's view of the emulated core (the GDB server talks to it):
// registers and memory of the halted core, breakpoints, watchpoints and
// single steps. Each of them is an engine hook of its own, added while it is
// needed and taken away after: a run with none set runs the core's hooks
// alone.
//
// A breakpoint is a code hook bound to its address: it halts the core
// before the instruction runs. A single step hooks every instruction until
// the next one begins. Watchpoints hook the loads and stores of their range
// and, while any is set, every instruction (the emulator runs about 1.6
// times slower): they halt before the instruction after the one that made
// the access, as the core's watchpoint unit does.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "cpu.h"

namespace emu {

// What made the core halt for the debugger.
enum class WatchKind { Write, Read, Access };
struct DebugEvent {
  enum class Kind { None, Breakpoint, Step, Watchpoint };
  Kind kind = Kind::None;
  uint32_t addr = 0;  // the breakpoint's or the watched access's address
  WatchKind watch = WatchKind::Write;
};

// The core registers a debugger sees, in the order of the GDB target
// description (emu/gdb_server.cpp).
enum class CoreReg { R0, R12 = 12, Sp, Lr, Pc, Xpsr, Msp, Psp, Primask, Basepri, Faultmask, Control, Count };

class DebugAgent : private HaltingDebugger {
 public:
  DebugAgent(Cpu& cpu, Memory& mem);
  ~DebugAgent();
  DebugAgent(const DebugAgent&) = delete;
  DebugAgent& operator=(const DebugAgent&) = delete;

  // Registers as the halted core shows them. A core halted asleep shows PC
  // where it will go on: after its WFI, or EXC_RETURN (in LR too) when it
  // sleeps on exit with the frame still stacked. Writes of IPSR and EPSR are
  // ignored (the exception state is the processor model's); PC cannot be
  // written while the core sleeps.
  uint32_t readRegister(CoreReg r) const;
  bool writeRegister(CoreReg r, uint32_t value);
  // Flash, RAM and registers. Register reads are bus reads, with what such a
  // read does to the device (reading USART RDR takes the received byte, as
  // through the chip's debug port). No time passes. False when part of the
  // range has no memory and no register.
  bool debugRead(uint32_t addr, uint8_t* out, size_t n);
  bool debugWrite(uint32_t addr, const uint8_t* data, size_t n);
  // Breakpoints halt before the instruction at `addr` runs. Watchpoints
  // cover RAM only.
  bool addBreakpoint(uint32_t addr);
  bool removeBreakpoint(uint32_t addr);
  bool addWatchpoint(uint32_t addr, uint32_t len, WatchKind kind);
  bool removeWatchpoint(uint32_t addr, uint32_t len, WatchKind kind);
  // Runs one instruction with interrupts held off (a pending one is taken by
  // the next run), as a debugger steps on the chip. A core asleep in WFI
  // wakes when an interrupt is pending and halts after its WFI; one asleep on
  // exit takes the waking exception and halts at the handler's first
  // instruction. DebugHalt when done; TimeLimit when `until` came first.
  StopReason step(sim::Cycles until);
  const DebugEvent& debugEvent() const { return event_; }

  // Engine callbacks (public for the C trampolines).
  void onBreakpoint(uint32_t addr);
  void onStepInstruction(uint32_t addr);
  void onWatchedAccess(uint32_t addr, unsigned size, bool write);
  void onWatchedInstruction(uint32_t addr);

 private:
  void haltedAtBoundary(uint32_t addr) override;
  void wfiWhileStepping(uint32_t addr) override;
  // Code translated before a hook was added or removed is made again.
  void dropTranslations();
  void halt(const DebugEvent& event, uint32_t at, bool rewind = true);
  void syncBoundaryHalt();

  Cpu& cpu_;
  Memory& mem_;

  struct Watch {
    uint32_t addr, len;
    WatchKind kind;
    std::vector<size_t> accessHooks;  // engine hooks of its loads and stores
  };
  std::map<uint32_t, size_t> breakpoints_;  // address to engine hook
  std::vector<Watch> watches_;
  size_t watchHook_ = 0;  // the per-instruction hook while watchpoints are set
  bool watchHit_ = false;  // a watched access: halt before the next instruction
  DebugEvent pendingWatch_;
  bool stepping_ = false;
  uint32_t stepFrom_ = 0;
  unsigned stepped_ = 0;  // instructions begun in this step
  DebugEvent event_;
};

}  // namespace emu
