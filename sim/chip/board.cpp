#include "board.h"

namespace sim {

// Reset values of the GPIO mode, speed and pull registers differ per port:
// PA13/PA14 (and PA15, PB3, PB4) start as the debug port.
Board::Board(AddressSpace& dmaView)
    : rcc(sched),
      gpioA("GPIOA", 0x48000000u, 0xABFFFFFFu, 0x0C000000u, 0x64000000u),
      gpioB("GPIOB", 0x48000400u, 0xFFFFFEBFu, 0x00000000u, 0x00000100u),
      gpioC("GPIOC", 0x48000800u, 0xFFFFFFFFu, 0x00000000u, 0x00000000u),
      gpioH("GPIOH", 0x48001C00u, 0x0000000Fu, 0x00000000u, 0x00000000u),
      nvic(irq),
      scb(irq),
      systick(sched, irq, rcc),
      dma1(sched, irq, rcc, dmaView),
      spi1(sched, irq, rcc, dma1, video),
      tim1("TIM1", 0x40012C00u, sched, irq, rcc, TimModel::Kind::Advanced, video),
      tim2("TIM2", 0x40000000u, sched, irq, rcc, TimModel::Kind::General32, video),
      usart1("USART1", 0x40013800u, sched, irq, rcc, dma1),
      usart2("USART2", 0x40004400u, sched, irq, rcc, dma1) {
  tim1.connectSlave(tim2);  // TIM1 TRGO is TIM2's ITR0
  // A pixel run reaches the monitor only after the sync edges before it.
  spi1.addSyncTimer(tim1);
  spi1.addSyncTimer(tim2);
  // Register blocks on a bus with a clock-enable bit answer only while it is set.
  for (GpioModel* port : {&gpioA, &gpioB, &gpioC, &gpioH}) port->gateWith(rcc);
  // The DMA, SPI and timer models test their enable bit on every write: they
  // read it where the RCC keeps it.
  auto gate = [this](auto& model) {
    const RccModel::ClockGate g = rcc.clockGate(model.name());
    model.setClockGate(g.word, g.mask);
  };
  gate(dma1);
  gate(spi1);
  gate(tim1);
  gate(tim2);
  // The gate of each block on the register-block base comes from its description.
  auto wire = [this](auto& block) { block.setClockGate(rcc.gate(block.info().clock)); };
  wire(pwr);
  wire(syscfg);
  pwr.setScheduler(sched);
  Peripheral* blocks[] = {&rcc, &flash, &pwr, &syscfg, &gpioA, &gpioB, &gpioC, &gpioH, &dbgmcu, &nvic,
                          &scb, &systick, &dma1, &spi1, &tim1, &tim2, &usart1, &usart2};
  for (Peripheral* p : blocks) bus.attach(*p);
}

}  // namespace sim
