#include "host_system.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_windows.h"
#include "program_memory.h"

// The firmware's main(), renamed by the host build.
int vgaterm_firmware_main();

// Every handler of the vector table, weak: the ones the firmware does not
// define stay null, and taking such an exception is a fault of the program.
extern "C" {
#define VGATERM_VECTOR(position, name) void name(void) __attribute__((weak));
#include "stm32l432xx_vectors.def"
#undef VGATERM_VECTOR
}

namespace vgaterm_host {

namespace {

// Processor cycles charged at the yield points: roughly what the Cortex-M4
// at 50.4 MHz with three flash wait states spends on the instructions around
// each of them. They make a pass of the main loop (one ring count read and
// one tick read: 18 cycles) take a believable time, so that the number of
// passes in a vertical blanking of 1.43 ms is of the real order.
struct CpuCycleCosts {
  uint32_t registerAccess;   // a load or store over the bus bridge, with its address set-up
  uint32_t tickRead;         // HAL_GetTick: call, load of uwTick, return
  uint32_t exceptionEntry;   // stacking eight words and fetching the vector
  uint32_t exceptionReturn;  // unstacking on the EXC_RETURN branch
};
constexpr CpuCycleCosts kCpuCosts = {6, 12, 12, 10};

using Handler = void (*)(void);
struct Vector {
  const char* name;
  Handler handler;
};

struct VectorTable {
  Vector byException[sim::InterruptController::kExceptions] = {};
  VectorTable() {
    struct Entry {
      int position;
      const char* name;
      Handler handler;
    };
    static const Entry entries[] = {
#define VGATERM_VECTOR(position, name) {position, #name, &(name)},
#include "stm32l432xx_vectors.def"
#undef VGATERM_VECTOR
    };
    for (const Entry& e : entries)
      if (e.position > 0 && e.position < sim::InterruptController::kExceptions)
        byException[e.position] = Vector{e.name, e.handler};
  }
};

const VectorTable& vectors() {
  static const VectorTable table;
  return table;
}

// Thrown from a yield point to leave the firmware's endless loop when the
// run is over; only HostSystem::run catches it.
struct StopRun {};

HostSystem* g_current = nullptr;

[[noreturn]] void fatal(const char* message) {
  std::fprintf(stderr, "vgaterm host: %s\n", message);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

HostSystem::HostSystem() : board_(*this) {
  if (g_current) fatal("a second HostSystem while one is alive");
  g_current = this;
  refreshCosts();
  board_.rcc.subscribe(this, sim::Clock::Hclk, [this] { refreshCosts(); });
}

HostSystem::~HostSystem() { g_current = nullptr; }

HostSystem* HostSystem::current() { return g_current; }

void HostSystem::refreshCosts() {
  const uint32_t hz = board_.rcc.hclkHz();
  if (hz == hclkHz_ || hz == 0) return;
  hclkHz_ = hz;
  regCost_ = sim::periodsToCycles(kCpuCosts.registerAccess, hz);
  tickCost_ = sim::periodsToCycles(kCpuCosts.tickRead, hz);
  entryCost_ = sim::periodsToCycles(kCpuCosts.exceptionEntry, hz);
  exitCost_ = sim::periodsToCycles(kCpuCosts.exceptionReturn, hz);
}

void HostSystem::updateLimit() { limit_ = stopAt_ < nextStopCheck_ ? stopAt_ : nextStopCheck_; }

void HostSystem::requestStopAt(sim::Cycles t) {
  stopAt_ = t;
  updateLimit();
}

void HostSystem::run(sim::Cycles stopAt, std::function<bool()> stopWhen) {
  if (booted_)
    fatal(
        "HostSystem::run called twice: the firmware's globals are initialised once per process, so it boots "
        "once (run each test in a process of its own)");
  booted_ = true;
  stopWhen_ = std::move(stopWhen);
  nextStopCheck_ = stopWhen_ ? now() + kStopCheckCycles : sim::kNever;
  requestStopAt(stopAt);
  // The process image is the reset state: the globals hold their initial
  // values, as after the start-up code's copy and zero-fill.
  try {
    vgaterm_firmware_main();
  } catch (const StopRun&) {
    inHandler_ = false;
    return;
  }
  fatal("the firmware's main returned");
}

void HostSystem::unresolved(const void* reg, const char* what, uint64_t value) {
  uint32_t addr = 0;
  if (!deviceAddress(reg, addr)) {
    std::fprintf(stderr, "vgaterm host: register %s at host address %p, outside the register windows\n", what, reg);
    fatal("not a register");
  }
  std::fprintf(stderr, "vgaterm host: register %s at 0x%08" PRIX32 " (value 0x%" PRIX64 "): no model answers it\n",
               what, addr, value);
  fatal("unclaimed register address");
}

inline sim::AddressMap::Register HostSystem::lookup(const void* reg, const char* what, uint64_t value) {
  const sim::AddressMap::Register* r = board_.addressMap.find(reinterpret_cast<uintptr_t>(reg));
  if (!r) unresolved(reg, what, value);
  return *r;
}

uint32_t HostSystem::regReadSlow(const void* reg) {
  const sim::AddressMap::Register r = lookup(reg, "read", 0);
  ++counters_.registerAccesses;
  // The read is the instruction after the yield: it sees every event due by then.
  if (inHandler_)
    handlerPoint(regCost_);
  else
    threadPoint(regCost_);
  const uint32_t v = r.model->read(r.offset, 4);
  if (accessHook_) observeAccess(r.addr, v, false);
  return v;
}

void HostSystem::regWriteSlow(void* reg, uint64_t value) {
  const sim::AddressMap::Register r = lookup(reg, "write", value);
  ++counters_.registerAccesses;
  if (inHandler_) {
    handlerPoint(regCost_);
    r.model->write(r.offset, value, 4);
    irqDirty_ = true;
    if (accessHook_) observeAccess(r.addr, value, true);
    return;
  }
  threadPoint(regCost_);
  r.model->write(r.offset, value, 4);
  irqDirty_ = true;
  if (accessHook_) observeAccess(r.addr, value, true);
  // An interrupt that the write makes pending is taken after this instruction.
  dispatch(now(), false);
}

void HostSystem::tickYieldSlow() {
  if (inHandler_)
    handlerPoint(tickCost_);
  else
    threadPoint(tickCost_);
}

void HostSystem::wfi() {
  if (inHandler_) {
    handlerPoint(regCost_);
    return;
  }
  if (threadHook_) threadHook_();
  // With an exception already takeable the processor does not sleep; either
  // way it goes on after the first handler that ends with SLEEPONEXIT clear.
  irqDirty_ = true;
  dispatch(now(), true);
}

void HostSystem::wfe() {
  if (inHandler_) {
    handlerPoint(regCost_);
    return;
  }
  if (eventRegister_) {
    eventRegister_ = false;
    return;
  }
  if (threadHook_) threadHook_();
  irqDirty_ = true;
  dispatch(now(), true);
  eventRegister_ = false;
}

uint32_t HostSystem::peek(const void* reg) {
  const sim::AddressMap::Register r = lookup(reg, "peek", 0);
  return r.model->read(r.offset, 4);
}

void HostSystem::busy(sim::Cycles cycles) {
  if (inHandler_) fatal("busy() from a handler");
  const sim::Cycles end = now() + cycles;
  while (now() < end) {
    const sim::Cycles next = board_.sched.nextDue();
    dispatch(next < end ? next : end, false);
  }
}

void HostSystem::fireDue(sim::Cycles target) {
  if (board_.sched.runUntil(target)) irqDirty_ = true;  // an event may have pended an interrupt
}

inline void HostSystem::handlerPoint(sim::Cycles cost) {
  sim::Scheduler& s = board_.sched;
  const sim::Cycles t = s.now() + cost;
  if (t < s.nextDue()) {
    s.setNow(t);
    return;
  }
  fireDue(t);
}

void HostSystem::observeAccess(uint32_t addr, uint64_t value, bool write) { accessHook_(addr, value, write); }

void HostSystem::observeThread() { threadHook_(); }

inline void HostSystem::threadPoint(sim::Cycles cost) {
  if (threadHook_) observeThread();
  sim::Scheduler& s = board_.sched;
  const sim::Cycles t = s.now() + cost;
  // Fast path: nothing due, nothing that could be pending, no stop check.
  if (t < s.nextDue() && t < limit_ && !irqDirty_) {
    s.setNow(t);
    return;
  }
  dispatch(t, false);
}

void HostSystem::checkStop() {
  const sim::Cycles t = now();
  if (t >= stopAt_) throw StopRun{};
  if (stopWhen_ && t >= nextStopCheck_) {
    nextStopCheck_ = t + kStopCheckCycles;
    updateLimit();
    if (stopWhen_()) throw StopRun{};
    if (now() >= stopAt_) throw StopRun{};  // the predicate may have moved the stop time
  }
}

void HostSystem::dispatch(sim::Cycles target, bool sleeping) {
  sim::InterruptController& irq = board_.irq;
  for (;;) {
    fireDue(target);
    if (now() >= limit_) checkStop();  // limit_: the earlier of the stop time and the next stop check
    if (irqDirty_ && irq.anyPending()) {
      const int e = irq.takeable();
      if (e != sim::InterruptController::kNone) {
        takeException(e);
        // Tail-chain into whatever is pending; then sleep or resume the
        // thread as SLEEPONEXIT says at the last return.
        sleeping = board_.scb.sleepOnExit();
        target = now();
        continue;
      }
    }
    irqDirty_ = false;
    if (!sleeping) return;
    // Asleep: nothing runs until the next event.
    const sim::Cycles next = board_.sched.nextDue();
    if (next >= stopAt_) {
      if (stopAt_ == sim::kNever) fatal("the processor sleeps and no event will ever wake it");
      board_.sched.setNow(stopAt_ > now() ? stopAt_ : now());
      throw StopRun{};
    }
    if (stopWhen_ && next > nextStopCheck_) {
      // Wake the stop predicate on its own schedule while asleep.
      fireDue(nextStopCheck_);
      checkStop();
    }
    ++counters_.sleeps;
    target = next;
  }
}

void HostSystem::takeException(int e) {
  const Handler handler = vectors().byException[e].handler;
  if (!handler) {
    const char* name = vectors().byException[e].name;
    std::fprintf(stderr, "vgaterm host: exception %d (%s) taken, but the firmware defines no handler for it\n", e,
                 name ? name : "no vector");
    fatal("missing handler");
  }
  sim::InterruptController& irq = board_.irq;
  irq.enter(e);
  inHandler_ = true;
  handlerPoint(entryCost_);
  handler();
  if (afterHandler_) afterHandler_(e);
  handlerPoint(exitCost_);
  inHandler_ = false;
  irq.exit(e);
  irqDirty_ = true;
  eventRegister_ = true;
  ++counters_.handlerRuns;
  ++counters_.perException[e];
}

// What a DMA channel reaches besides the registers in the host build. An
// address register holds a 32-bit device address, as on the chip, or a host
// pointer that the program took of its own memory: above the 32-bit range in
// a 64-bit process (its stack and heap), or inside its static memory (the
// rings and the framebuffer, wherever the linker put them). A device address
// that no register answers is one that no memory answers, the chip's bus
// error, rather than a host pointer followed wherever it leads.
static bool hostMemory(uint64_t addr, uint64_t n) {
  static const MemoryRange staticMemory = programStaticMemory();
  return addr > UINT32_MAX || staticMemory.contains(addr, n);
}

uint8_t* HostSystem::bytes(uint64_t addr, uint64_t n, bool) {
  const uintptr_t first = static_cast<uintptr_t>(addr);
  if (n == 0 || !hostMemory(addr, n) || overlapsWindows(first, first + n)) return nullptr;
  return reinterpret_cast<uint8_t*>(first);
}

bool HostSystem::registerAddress(uint64_t addr, uint32_t& device) const {
  return deviceAddress(static_cast<uintptr_t>(addr), device);
}

}  // namespace vgaterm_host

// The entry points that HostReg32, __WFI and VGATERM_YIELD call.
extern "C" {

uint32_t vgaterm_host_reg_read(const void* reg) {
  vgaterm_host::HostSystem* s = vgaterm_host::g_current;
  if (!s) vgaterm_host::fatal("register read with no HostSystem");
  return s->regRead(reg);
}

void vgaterm_host_reg_write(void* reg, uint64_t value) {
  vgaterm_host::HostSystem* s = vgaterm_host::g_current;
  if (!s) vgaterm_host::fatal("register write with no HostSystem");
  s->regWrite(reg, value);
}

void vgaterm_host_wfi(void) {
  vgaterm_host::HostSystem* s = vgaterm_host::g_current;
  if (!s) vgaterm_host::fatal("WFI with no HostSystem");
  s->wfi();
}

void vgaterm_host_wfe(void) {
  vgaterm_host::HostSystem* s = vgaterm_host::g_current;
  if (!s) vgaterm_host::fatal("WFE with no HostSystem");
  s->wfe();
}

void vgaterm_host_sev(void) {
  if (vgaterm_host::HostSystem* s = vgaterm_host::g_current) s->sev();
}

void vgaterm_host_yield(void) {
  vgaterm_host::HostSystem* s = vgaterm_host::g_current;
  if (s) s->tickYield();
}

}  // extern "C"
