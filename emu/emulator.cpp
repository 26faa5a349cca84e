/*
 * Joins a loaded firmware image to its memory, the chip's board model and the emulated processor,
 * then turns what was recorded into named, scaled figures. The constructor wires the run's
 * statistics into the board's scheduler and the processor before it resets the processor.
 * Afterwards callers may arm a tick preset or a tick phase lock, run the core, copy RAM variables
 * out and ask for the figures. Symbols of the image drive the optional parts: without the ring's
 * symbol, the ring and thread load figures are left out.
 */
#include "emulator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "firmware_interface.h"
#include "report.h"
#include "stm32l432_blocks.h"

namespace emu {

std::vector<uint32_t> Emulator::findWfi(const ElfImage& image) {
  // Only inside functions: a literal pool word that happens to hold the
  // encoding never runs, but a hook there would be harmless anyway.
  std::vector<uint32_t> found;
  for (const auto& [name, s] : image.symbols) {
    if (!s.function || s.size == 0) continue;
    // Bit 0 of a function symbol's value marks Thumb code and is not part of the address, so it is
    // cleared before the range check and the offset into the flash image.
    const uint32_t start = s.value & ~1u;
    if (!inFlash(start, s.size)) continue;
    const uint8_t* code = image.flash.data() + (start - kFlashBase);
    // Thumb instructions are halfword aligned, so the scan steps by two. WFI is 0xBF30, stored low
    // byte first as 30 BF. The bound `off + 1 < s.size` keeps the second byte inside the function
    // when its size is odd.
    for (uint32_t off = 0; off + 1 < s.size; off += 2)
      if (code[off] == 0x30 && code[off + 1] == 0xBF) found.push_back(start + off);
  }
  // Symbols need not come in address order, and two names may cover the same code. Sorting first
  // puts equal addresses side by side, which std::unique needs to drop the repeats.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

Emulator::Emulator(const ElfImage& image, CycleModel model)
    : image_(image),
      mem_(image.flash, image.ram),
      board_(mem_),
      stats_(board_, mem_, firmware::kLineEventIrq, firmware::kFrameEventIrq, firmware::kRowCompleteIrq),
      cpu_(mem_, board_, findWfi(image), model) {
  board_.video.add(stats_);
  // The figures see the interrupt lines after every event.
  board_.sched.observeEvents([](void* stats, sim::Cycles t) { static_cast<RunStats*>(stats)->afterEvent(t); },
                             &stats_);
  cpu_.setStats(&stats_);
  if (const ElfSymbol* ring = image_.symbol(firmware::kUsbRingSymbol)) {
    stats_.watchRing(ring->value, firmware::kUsbRingCountReg);
    // The thread's load: each main-loop pass reads the ring's count once,
    // and the demo's typer is a function of its own.
    cpu_.watchThreadRead(firmware::kUsbRingCountReg);
    if (const ElfSymbol* demo = image_.symbol(firmware::kDemoTyperSymbol); demo && demo->function)
      probe_.everyTimeAt(demo->value, [this] { stats_.demoRan(); });
  }
  // A locked tick phase is an observer on the line timer and SysTick, whose
  // models a reset of the chip rebuilds.
  cpu_.afterReset([this] {
    // The new lock binds to the models as they stand after the reset. The phase is passed by
    // value, so it outlives the old lock it is read from, which the call replaces.
    if (tickLock_) lockTickPhase(tickLock_->phase());
  });
  // Comes last, so that the statistics, the probes and the reset callback are in place before the
  // core starts. No lock exists yet, so the callback does nothing this first time.
  cpu_.reset();
}

bool Emulator::framebuffer(std::vector<uint8_t>& out) const {
  const ElfSymbol* fb = image_.symbol(firmware::kFramebufferSymbol);
  // The whole range has to lie in RAM, not just its first byte. On failure `out` keeps its former
  // content.
  if (!fb || !inRam(fb->value, firmware::kFramebufferBytes)) return false;
  const uint8_t* p = mem_.ram() + (fb->value - kRamBase);
  out.assign(p, p + firmware::kFramebufferBytes);
  return true;
}

bool Emulator::ramVariable(const char* symbol, size_t n, std::vector<uint8_t>& out) const {
  const ElfSymbol* s = image_.symbol(symbol);
  if (!s || !inRam(s->value, n)) return false;
  const uint8_t* p = mem_.ram() + (s->value - kRamBase);
  out.assign(p, p + n);
  return true;
}

bool Emulator::setTickStart(uint32_t value, std::string& error) {
  const ElfSymbol* tick = image_.symbol(firmware::kTickSymbol);
  const ElfSymbol* entry = image_.symbol(firmware::kEntrySymbol);
  if (!tick || !inRam(tick->value, 4)) {
    error = std::string("the image has no 32-bit RAM variable '") + firmware::kTickSymbol + "'";
    return false;
  }
  // Two bytes are the shortest Thumb instruction, enough to show that the entry lies in flash.
  // Both symbols are checked before the probe is set, so a failed call arms nothing.
  if (!entry || !inFlash(entry->value & ~1u, 2)) {
    error = std::string("the image has no function '") + firmware::kEntrySymbol + "'";
    return false;
  }
  const uint32_t at = tick->value;
  // The write waits until the core reaches the entry, long after this call has returned, so the
  // address and the value are captured by copy. It happens once: a later pass through the entry
  // leaves the tick alone.
  probe_.onceAt(entry->value, [this, at, value] { mem_.write32(at, value); });
  return true;
}

void Emulator::lockTickPhase(sim::Cycles phase) {
  tickLock_ = std::make_unique<sim::TickPhaseLock>(board_.tim1, board_.systick, phase);
}

std::string Emulator::stopMessage(StopReason r) const {
  char buf[160];
  switch (r) {
    case StopReason::TimeLimit:
      return "";
    case StopReason::UnclaimedAccess: {
      const UnclaimedAccessInfo& u = cpu_.unclaimed();
      std::snprintf(buf, sizeof buf, "%s of %u bytes at 0x%08X, which no peripheral answers, PC=0x%08X",
                    u.write ? "write" : "read", u.size, u.addr, u.pc);
      return buf;
    }
    case StopReason::Lockup:
      return "processor locked up: " + cpu_.lockupReason();
    case StopReason::EngineError:
      return cpu_.error();
    case StopReason::Unmodelled:
      return "the emulator does not follow what the image did: " + cpu_.unmodelledReason();
    case StopReason::DebugHalt:
      return "halted by the debugger";
  }
  return "";
}

namespace {

// The Cortex-M4's exceptions and the chip's interrupt lines, as its vector
// table names them: "SysTick exception", "TIM1_CC interrupt".
std::string vectorName(int exc) {
  static const std::map<int, const char*> system = {{2, "NMI"},        {3, "HardFault"}, {4, "MemManage"},
                                                    {5, "BusFault"},   {6, "UsageFault"}, {11, "SVCall"},
                                                    {12, "DebugMon"}, {14, "PendSV"},    {15, "SysTick"}};
  if (auto it = system.find(exc); it != system.end()) return std::string(it->second) + " exception";
  // External interrupts follow the 16 system vectors: TIM2, interrupt 28 on this chip, is
  // exception 44.
  for (const sim::PeripheralInfo* p : sim::blocks::kAll)
    for (uint32_t i = 0; i < p->irqCount; ++i)
      if (p->irqs[i].number + 16 == exc) return std::string(p->irqs[i].name) + " interrupt";
  return "";
}

}  // namespace

std::map<int, std::string> Emulator::handlerNames() const {
  std::map<int, std::string> names;
  for (const auto& [exc, d] : stats_.handlerCycles()) {
    // `handler` stays 0 when the table entry lies in neither flash nor RAM.
    uint32_t vtor = board_.scb.vectorTable(), handler = 0;
    // Each vector is four bytes, indexed by exception number: SysTick, exception 15, sits at
    // offset 0x3C.
    uint32_t at = vtor + 4u * static_cast<uint32_t>(exc);
    // With a table at address 0, SysTick's entry at 0x3C becomes kFlashBase + 0x3C. A table
    // address that already includes the flash base is beyond kFlashSize and stays as it is.
    if (at + 4 <= kFlashSize) at += kFlashBase;  // booted from flash, address 0 shows it
    // SRAM2 is also visible at a code address; the entry is moved to its RAM address so that the
    // RAM branch below finds it.
    if (inSram2Code(at, 4)) at = sram2CodeToRam(at);
    // A table in RAM (the firmware copies its table to SRAM2) as it is now.
    if (inFlash(at, 4))
      std::memcpy(&handler, image_.flash.data() + (at - kFlashBase), 4);
    else if (inRam(at, 4))
      std::memcpy(&handler, mem_.ram() + (at - kRamBase), 4);
    names[exc] = image_.functionAt(handler);
    // An image without symbols: the vector's name on the chip.
    if (names[exc].empty()) names[exc] = vectorName(exc);
  }
  return names;
}

namespace {

// A handler by its function's name, by its vector's or by its number.
std::string handlerName(const std::map<int, std::string>& names, int exc) {
  auto it = names.find(exc);
  // An empty name counts as missing, so a handler with neither symbol nor known vector still gets
  // a label, such as "exception 60".
  return it != names.end() && !it->second.empty() ? it->second : "exception " + std::to_string(exc);
}

// What was running at a late row's line event.
std::string causeName(const std::map<int, std::string>& names, int cause) {
  switch (cause) {
    case RunStats::kThread:
      return "thread";
    case RunStats::kAsleep:
      return "nothing (asleep)";
    case RunStats::kFirstRow:
      return "full start (first row after reset)";
    case RunStats::kDmaPort:
      return "DMA port (another channel's transfer)";
    default:
      // Any other cause is the exception number of the handler that was running.
      return handlerName(names, cause);
  }
}

// A basis point is a hundredth of a percent: 1234 gives 12.34.
double percentOfBasisPoints(uint64_t bp) { return static_cast<double>(bp) / 100.0; }
double secondsOf(sim::Cycles t) { return static_cast<double>(t) / sim::kCyclesPerSecond; }

// The video handlers by their interrupt line, in RunStats' order.
constexpr const char* kVideoHandlerVectors[RunStats::kVideoEvents] = {
    firmware::kLineEventVector, firmware::kFrameEventVector, firmware::kRowCompleteVector};

}  // namespace

RunFigures Emulator::figures(uint64_t bytesFed, StopReason r) {
  // Brings the ring's figures up to the present before any are read, which is why this method is
  // not const.
  stats_.sampleRing();
  const RunStats& s = stats_;
  RunFigures f;
  f.seconds = secondsOf(now());
  f.cpuCycles = cpu_.cpuCycles();
  f.stopMessage = stopMessage(r);
  f.hardFault = cpu_.hardFaulted();
  f.hardFaultPc = cpu_.hardFaultPc();

  const std::map<int, std::string> names = handlerNames();
  for (const auto& [exc, d] : s.handlerCycles())
    f.handlers.push_back({exc, handlerName(names, exc), d.min(), d.median(), d.max(), d.count()});

  const Distribution& px = s.pixelDelay();
  f.rows = px.count();
  f.rowStartMin = px.min();
  f.rowStartMax = px.max();
  f.rowsLate = s.lateRows();
  // Set only when the statistics have a value, so that no measurement is not mistaken for a spread
  // of 0. The frame event margin and the handler slack below follow the same rule.
  if (uint64_t spread = 0; s.rowStartSpread(spread)) f.rowStartSpread = spread;
  f.portHeldRows = s.portHeldRows();
  f.portHeldMostClocks = s.portHeldMostClocks();
  f.lateRowsByClocks = s.lateRowsByClocks();
  for (const auto& [cause, n] : s.lateRowsByCause()) f.lateRowsByCause.emplace_back(causeName(names, cause), n);
  if (int64_t margin = 0; s.frameEventMargin(margin)) f.frameEventMargin = margin;
  for (int v = 0; v < RunStats::kVideoEvents; ++v) {
    f.handlerSlack[v].vector = kVideoHandlerVectors[v];
    if (int64_t slack = 0; s.handlerSlack(v, slack)) f.handlerSlack[v].cycles = slack;
  }

  f.cycleModel = cpu_.cycleModel() == CycleModel::Board ? "board" : "ideal";
  f.icacheMisses = cpu_.flash().icacheMisses();
  f.dcacheMisses = cpu_.flash().dcacheMisses();
  f.flashStallCycles = cpu_.flash().stallCycles();

  // The shares are recorded in tenths, so 125 becomes 12.5; without samples the figure stays
  // unset.
  if (const Distribution& bl = s.blankingShare(); bl.count())
    f.blankingShare = RunFigures::Share{bl.count(), bl.min() / 10.0, bl.median() / 10.0, bl.max() / 10.0};
  // Load is derived from the main loop's reads of the ring count, so it needs a watched ring as
  // well as samples.
  if (const Distribution& load = s.threadLoad(); load.count() && s.ringWatched())
    f.threadLoad = RunFigures::Load{percentOfBasisPoints(load.min()), percentOfBasisPoints(load.median()),
                                    percentOfBasisPoints(load.max()), s.maxLoadInterval(), secondsOf(s.maxLoadEnd())};

  f.bytesTaken = board_.usart2.framesReceived();
  f.bytesReceived = bytesFed;
  if (s.ringWatched()) {
    // Without a serial source, what the ring's DMA channel stored.
    if (!bytesFed) f.bytesReceived = s.bytesStored();
    RunFigures::Ring ring{s.bytesHanded(), 0, s.bytesWaiting(), s.mostWaiting()};
    const uint64_t accounted = ring.handed + ring.waiting;
    // Lost bytes are those received but neither handed on nor still waiting: 100 received, 90
    // handed and 6 waiting leave 4. The comparison guards the unsigned subtraction, which would
    // wrap to a huge number if more were accounted for than received.
    ring.lost = f.bytesReceived > accounted ? f.bytesReceived - accounted : 0;
    f.ring = ring;
  }
  for (const sim::UsartModel* u : {&board_.usart1, &board_.usart2}) {
    const sim::UsartModel::LineCounts& c = u->lineCounts();
    f.lines.push_back({u->name(), c.frames, c.receiverOff, c.overruns, c.framing, c.noise});
  }

  const sim::IwdgModel& iwdg = board_.iwdg;
  f.watchdogRunning = iwdg.running();
  f.watchdogTimeout = secondsOf(iwdg.timeoutCycles());
  f.watchdogLongestGapEnd = secondsOf(iwdg.longestGapEnd());
  f.watchdogLongestGap = secondsOf(iwdg.longestRefreshGap());
  f.watchdogRefreshes = iwdg.refreshes();
  for (const sim::Board::Reset& reset : board_.resets()) f.resets.push_back({secondsOf(reset.at), reset.cause});
  for (const sim::Peripheral* p : board_.bus.peripherals()) {
    for (const sim::RefusedWrites& w : p->refusedWrites()) f.refused.push_back({p->name(), w.reg, w.count});
    for (const sim::UnmodelledWrites& w : p->unmodelledWrites())
      f.unmodelled.push_back({p->name(), w.reg, w.field, w.count});
  }
  return f;
}

void Emulator::report(std::ostream& out, uint64_t bytesFed, StopReason r) {
  // Takes the figures afresh, so a report also samples the ring.
  writeReport(out, figures(bytesFed, r));
}

}  // namespace emu
