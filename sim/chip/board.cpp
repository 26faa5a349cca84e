#include "board.h"

#include <new>

namespace sim {

Board::Board(AddressSpace& dmaView)
    : rcc(sched),
      gpioA(blocks::kGpioA),
      gpioB(blocks::kGpioB),
      gpioC(blocks::kGpioC),
      gpioH(blocks::kGpioH),
      videoPins(gpioA, gpioB, video),
      nvic(irq),
      scb(irq),
      systick(sched, irq, rcc),
      dma1(sched, irq, dmaView),
      spi1(sched, irq, rcc, dma1, videoPins),
      tim1(blocks::kTim1, sched, irq, rcc, TimModel::Kind::Advanced, videoPins),
      tim2(blocks::kTim2, sched, irq, rcc, TimModel::Kind::General32, videoPins),
      usart1(blocks::kUsart1, sched, irq, rcc, dma1),
      usart2(blocks::kUsart2, sched, irq, rcc, dma1),
      iwdg(sched),
      dmaView_(dmaView) {
  wireUp();
  Peripheral* blocks[] = {&rcc,  &flash, &pwr,     &syscfg, &gpioA, &gpioB, &gpioC, &gpioH,  &dbgmcu, &nvic,
                          &scb,  &systick, &dma1,   &spi1,  &tim1,  &tim2,  &usart1, &usart2, &iwdg};
  for (Peripheral* p : blocks) bus.attach(*p);
}

void Board::wireUp() {
  tim1.connectSlave(tim2);  // TIM1 TRGO is TIM2's ITR0
  // The host's line reaches each receiver through its RX pin.
  usart1.connectRx([this] { return carries(gpioA, kUsart1RxPin); });
  usart2.connectRx([this] { return carries(gpioA, kUsart2RxPin); });
  // A pixel run reaches the monitor only after the sync edges before it.
  spi1.addSyncTimer(tim1);
  spi1.addSyncTimer(tim2);
  // Each block tests its clock-enable bit (from its description) where the RCC keeps it.
  auto wire = [this](auto& block) { block.setClockGate(rcc.gate(block.info().clock)); };
  for (GpioModel* port : {&gpioA, &gpioB, &gpioC, &gpioH}) wire(*port);
  wire(dma1);
  wire(spi1);
  wire(tim1);
  wire(tim2);
  wire(usart1);
  wire(usart2);
  wire(pwr);
  wire(syscfg);
  pwr.setScheduler(sched);
  iwdg.onReset([this](const char* why) {
    if (restart_)
      restart_(why, RccModel::kIwdgResetFlag | RccModel::kPinResetFlag);
    else
      resets_.push_back({sched.now(), std::string(why) + ", not carried out"});
  });
}

namespace {
// Destroys the model and builds a new one in its place: whoever holds a
// reference to it (the bus, a serial source, a listener) reaches the new one.
template <class Model, class... Args>
void renew(Model& m, Args&&... args) {
  m.~Model();
  new (&m) Model(std::forward<Args>(args)...);
}
}  // namespace

void Board::reset(const char* why, uint32_t flags) {
  resets_.push_back({sched.now(), why});
  const uint32_t keptFlags = rcc.resetFlags();
  const Cycles pllLock = rcc.pllLockCycles();
  const UsartModel::LineCounts lines1 = usart1.lineCounts(), lines2 = usart2.lineCounts();
  sched.cancelWithin(this, this + 1);
  // The same models with the same arguments as the constructor, in its order.
  renew(irq);
  renew(rcc, sched);
  renew(flash);
  renew(pwr);
  renew(syscfg);
  renew(gpioA, blocks::kGpioA);
  renew(gpioB, blocks::kGpioB);
  renew(gpioC, blocks::kGpioC);
  renew(gpioH, blocks::kGpioH);
  renew(dbgmcu);
  renew(nvic, irq);
  renew(scb, irq);
  renew(systick, sched, irq, rcc);
  renew(dma1, sched, irq, dmaView_);
  renew(spi1, sched, irq, rcc, dma1, videoPins);
  renew(tim1, blocks::kTim1, sched, irq, rcc, TimModel::Kind::Advanced, videoPins);
  renew(tim2, blocks::kTim2, sched, irq, rcc, TimModel::Kind::General32, videoPins);
  renew(usart1, blocks::kUsart1, sched, irq, rcc, dma1);
  renew(usart2, blocks::kUsart2, sched, irq, rcc, dma1);
  renew(iwdg, sched);
  wireUp();
  rcc.setResetFlags(keptFlags | flags);
  rcc.setPllLockCycles(pllLock);  // the same chip: its PLL locks as before
  usart1.carryLineCounts(lines1);
  usart2.carryLineCounts(lines2);
}

}  // namespace sim
