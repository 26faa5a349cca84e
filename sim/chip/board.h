// One simulated STM32L432 board: the time base, the address map and every
// peripheral model, wired as the chip wires them (TIM1 TRGO -> TIM2 ITR0,
// SPI1 TX and USART RX requests -> DMA1, timer outputs -> the VGA pins).
// The host binding and the emulator each own one and drive it.
#pragma once

#include "address_space.h"
#include "board_pins.h"
#include "bus.h"
#include "dbgmcu_model.h"
#include "dma_model.h"
#include "flash_model.h"
#include "gpio_model.h"
#include "interrupt_controller.h"
#include "nvic_model.h"
#include "pwr_model.h"
#include "rcc_model.h"
#include "scb_model.h"
#include "scheduler.h"
#include "signal_fanout.h"
#include "spi_model.h"
#include "syscfg_model.h"
#include "systick_model.h"
#include "tim_model.h"
#include "usart_model.h"

namespace sim {

class Board {
 public:
  // dmaView: how DMA1 reaches memory and registers (the runner's address map).
  explicit Board(AddressSpace& dmaView);

  Scheduler sched;
  Bus bus;
  InterruptController irq;
  SignalFanout video;  // listeners: the virtual monitor, a waveform writer

  RccModel rcc;
  FlashModel flash;
  PwrModel pwr;
  SyscfgModel syscfg;
  GpioModel gpioA, gpioB, gpioC, gpioH;
  VideoPins videoPins;  // the timers and the SPI drive the VGA wires through these
  DbgmcuModel dbgmcu;
  NvicModel nvic;
  ScbModel scb;
  SysTickModel systick;
  DmaModel dma1;
  SpiModel spi1;
  TimModel tim1, tim2;
  UsartModel usart1, usart2;
};

}  // namespace sim
