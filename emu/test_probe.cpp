/*
 * Runs caller-supplied actions when the emulated core reaches chosen addresses, and requests a bus
 * fault at a chosen cycle. Actions for one address share a single engine hook, whose callback
 * leads to onCodeAction, which runs them in the order added. The fault goes through the board's
 * scheduler instead.
 */
#include "test_probe.h"

#include <unicorn/unicorn.h>

namespace emu {

namespace {

void codeActionCb(uc_engine*, uint64_t addr, uint32_t, void* user) {
  static_cast<TestProbe*>(user)->onCodeAction(static_cast<uint32_t>(addr));
}

}  // namespace

TestProbe::~TestProbe() {
  // The event's context is this probe, so one left armed would fire into a destroyed object.
  if (faultEvent_.armed()) cpu_.board().sched.cancel(faultEvent_);
  if (uc_engine* uc = cpu_.engine())
    for (size_t h : hooks_) uc_hook_del(uc, h);
}

void TestProbe::injectFaultAt(sim::Cycles at) { cpu_.board().sched.schedule(faultEvent_, at); }

void TestProbe::onFaultDue(void* ctx, sim::Cycles) {
  static_cast<TestProbe*>(ctx)->cpu_.busErrorAtNextInstruction("injected bus fault");
}

void TestProbe::onceAt(uint32_t addr, std::function<void()> action) { addCodeAction(addr, std::move(action), true); }

void TestProbe::everyTimeAt(uint32_t addr, std::function<void()> action) {
  addCodeAction(addr, std::move(action), false);
}

void TestProbe::addCodeAction(uint32_t addr, std::function<void()> action, bool once) {
  // Drops the Thumb bit: 0x08000101 becomes 0x08000100, the address the engine reports and the map
  // is keyed by.
  addr &= ~1u;
  uc_engine* uc = cpu_.engine();
  if (!uc) return;
  auto it = codeActions_.find(addr);
  if (it == codeActions_.end()) {
    uc_hook h;
    if (uc_hook_add(uc, &h, UC_HOOK_CODE, reinterpret_cast<void*>(codeActionCb), this, addr, addr) != UC_ERR_OK)
      return;
    hooks_.push_back(h);
    // Code translated before the hook existed would not call it.
    uc_ctl_remove_cache(uc, addr, addr + 2);
    it = codeActions_.emplace(addr, std::vector<CodeAction>{}).first;
  }
  it->second.push_back(CodeAction{std::move(action), once});
}

void TestProbe::onCodeAction(uint32_t addr) {
  auto it = codeActions_.find(addr);
  if (it == codeActions_.end()) return;
  // An action may add others: walk by index, and take a one-time action out
  // before running it.
  for (size_t i = 0; i < it->second.size(); ++i) {
    CodeAction& a = it->second[i];
    if (!a.action) continue;
    if (a.once) {
      std::function<void()> run = std::move(a.action);
      // The emptied entry stays, so later indexes do not shift.
      a.action = nullptr;
      run();
    } else {
      // Run a copy: an action that adds another here may reallocate the vector, destroying the
      // original mid-call.
      std::function<void()> run = a.action;
      run();
    }
  }
}

}  // namespace emu
