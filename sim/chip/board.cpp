#include "board.h"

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
      usart2(blocks::kUsart2, sched, irq, rcc, dma1) {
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
  Peripheral* blocks[] = {&rcc,  &flash, &pwr,     &syscfg, &gpioA, &gpioB, &gpioC, &gpioH,  &dbgmcu,
                          &nvic, &scb,   &systick, &dma1,   &spi1,  &tim1,  &tim2,  &usart1, &usart2};
  for (Peripheral* p : blocks) bus.attach(*p);
}

}  // namespace sim
