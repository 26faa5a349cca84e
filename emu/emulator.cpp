#include "emulator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "firmware_interface.h"
#include "stm32l432_blocks.h"

namespace emu {

std::vector<uint32_t> Emulator::findWfi(const ElfImage& image) {
  // Only inside functions: a literal pool word that happens to hold the
  // encoding never runs, but a hook there would be harmless anyway.
  std::vector<uint32_t> found;
  for (const auto& [name, s] : image.symbols) {
    if (!s.function || s.size == 0) continue;
    const uint32_t start = s.value & ~1u;
    if (!inFlash(start, s.size)) continue;
    const uint8_t* code = image.flash.data() + (start - kFlashBase);
    for (uint32_t off = 0; off + 1 < s.size; off += 2)
      if (code[off] == 0x30 && code[off + 1] == 0xBF) found.push_back(start + off);
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

Emulator::Emulator(const ElfImage& image, CycleModel model)
    : image_(image),
      mem_(image.flash, image.ram),
      dmaView_(mem_),
      board_(dmaView_),
      stats_(board_, mem_, firmware::kLineEventIrq, firmware::kFrameEventIrq, firmware::kRowCompleteIrq),
      cpu_(mem_, board_, findWfi(image), model) {
  dmaView_.attach(board_.bus);
  board_.video.add(stats_);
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
    if (tickLock_) lockTickPhase(tickLock_->phase());
  });
  cpu_.reset();
}

bool Emulator::framebuffer(std::vector<uint8_t>& out) const {
  const ElfSymbol* fb = image_.symbol(firmware::kFramebufferSymbol);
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
  if (!entry || !inFlash(entry->value & ~1u, 2)) {
    error = std::string("the image has no function '") + firmware::kEntrySymbol + "'";
    return false;
  }
  const uint32_t at = tick->value;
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
  for (const sim::PeripheralInfo* p : sim::blocks::kAll)
    for (uint32_t i = 0; i < p->irqCount; ++i)
      if (p->irqs[i].number + 16 == exc) return std::string(p->irqs[i].name) + " interrupt";
  return "";
}

}  // namespace

std::map<int, std::string> Emulator::handlerNames() const {
  std::map<int, std::string> names;
  for (const auto& [exc, d] : stats_.handlerCycles()) {
    uint32_t vtor = board_.irq.vtor, handler = 0;
    uint32_t at = vtor + 4u * static_cast<uint32_t>(exc);
    if (at + 4 <= kFlashSize) at += kFlashBase;  // booted from flash, address 0 shows it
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

ReportInput Emulator::reportInput(uint64_t bytesFed, StopReason r) {
  stats_.sampleRing();
  ReportInput in;
  in.stats = &stats_;
  in.handlerNames = handlerNames();
  in.seconds = static_cast<double>(now()) / sim::kCyclesPerSecond;
  in.cpuCycles = cpu_.cpuCycles();
  in.bytesFed = bytesFed;
  in.bytesTaken = board_.usart2.framesReceived();
  in.hardFault = cpu_.hardFaulted();
  in.hardFaultPc = cpu_.hardFaultPc();
  in.stopMessage = stopMessage(r);
  in.cycleModel = cpu_.cycleModel() == CycleModel::Board ? "board" : "ideal";
  in.icacheMisses = cpu_.flash().icacheMisses();
  in.dcacheMisses = cpu_.flash().dcacheMisses();
  in.flashStallCycles = cpu_.flash().stallCycles();
  for (const sim::Peripheral* p : board_.bus.peripherals())
    for (const sim::RefusedWrites& r : p->refusedWrites()) in.refused.push_back({p->name(), r.reg, r.count});
  for (const sim::Board::Reset& r : board_.resets())
    in.resets.push_back({static_cast<double>(r.at) / sim::kCyclesPerSecond, r.cause});
  const sim::IwdgModel& iwdg = board_.iwdg;
  in.watchdogRunning = iwdg.running();
  in.watchdogTimeout = static_cast<double>(iwdg.timeoutCycles()) / sim::kCyclesPerSecond;
  in.watchdogLongestGapEnd = static_cast<double>(iwdg.longestGapEnd()) / sim::kCyclesPerSecond;
  in.watchdogLongestGap = static_cast<double>(iwdg.longestRefreshGap()) / sim::kCyclesPerSecond;
  in.watchdogRefreshes = iwdg.refreshes();
  for (const sim::UsartModel* u : {&board_.usart1, &board_.usart2}) {
    const sim::UsartModel::LineCounts& c = u->lineCounts();
    in.lines.push_back({u->name(), c.frames, c.receiverOff, c.overruns, c.framing, c.noise});
  }
  return in;
}

void Emulator::report(std::ostream& out, uint64_t bytesFed, StopReason r) {
  writeReport(out, reportInput(bytesFed, r));
}

}  // namespace emu
