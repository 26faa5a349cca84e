// What tests and the run's figures hook into the emulated core from outside:
// a bus fault at a chosen moment, and actions at chosen instructions. Each
// action is an engine code hook bound to its one address, added when the
// action is, so a run that asks for none has none; the core's own hooks do
// not know of them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "cpu.h"

namespace emu {

class TestProbe {
 public:
  explicit TestProbe(Cpu& cpu) : cpu_(cpu) {}
  ~TestProbe();
  TestProbe(const TestProbe&) = delete;
  TestProbe& operator=(const TestProbe&) = delete;

  // A bus fault on the first instruction the core executes at or after `at`
  // (a sleeping core faults on the first instruction of the handler that
  // wakes it).
  void injectFaultAt(sim::Cycles at);
  bool faultInjected() const { return cpu_.busErrorTaken(); }
  // `action`, run once, when the core is about to execute the instruction
  // at `addr` for the first time.
  void onceAt(uint32_t addr, std::function<void()> action);
  // `action` every time the core is about to execute the instruction at `addr`.
  void everyTimeAt(uint32_t addr, std::function<void()> action);

  // Engine callback (public for the C trampoline).
  void onCodeAction(uint32_t addr);

 private:
  static void onFaultDue(void* ctx, sim::Cycles when);
  void addCodeAction(uint32_t addr, std::function<void()> action, bool once);

  Cpu& cpu_;
  sim::Event faultEvent_{&TestProbe::onFaultDue, this};
  struct CodeAction {
    std::function<void()> action;
    bool once = true;
  };
  std::map<uint32_t, std::vector<CodeAction>> codeActions_;  // by address, one engine hook each
  std::vector<size_t> hooks_;
};

}  // namespace emu
