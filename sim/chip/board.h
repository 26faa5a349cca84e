// One simulated STM32L432 board: the time base, the address map and every
// peripheral model, wired as the chip wires them (TIM1 TRGO -> TIM2 ITR0,
// SPI1 TX and USART RX requests -> DMA1, timer outputs -> the VGA pins).
// The host binding and the emulator each own one and drive it.
//
// A reset of the chip (the watchdog's) puts every model back in its
// power-on state, while time, the bus map and what listens to the wires
// stay, and so does what a runner set up on the models: its clock and flash
// subscriptions (told of the reset values) and the timing it gave the DMA
// port and the SPI's DMA start. A runner that can restart its processor
// says so with onReset().
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "address_map.h"
#include "board_pins.h"
#include "bus.h"
#include "dbgmcu_model.h"
#include "dma_model.h"
#include "flash_model.h"
#include "gpio_model.h"
#include "interrupt_controller.h"
#include "iwdg_model.h"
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
  // memory: what the runner gives the bus masters besides the registers.
  explicit Board(MemoryRegion& memory);
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // A reset the chip made, and why ("independent watchdog (timeout)").
  struct Reset {
    Cycles at;
    std::string cause;
  };
  const std::vector<Reset>& resets() const { return resets_; }
  // `restart` runs when a model resets the chip: it calls reset() at a
  // moment when its processor can restart (the emulator's next instruction
  // boundary). Without it a reset request is only recorded.
  // `flags` are the RCC CSR reset flags the cause sets.
  void onReset(std::function<void(const char* why, uint32_t flags)> restart) { restart_ = std::move(restart); }
  // Every model back to its power-on state (the reset flags in RCC CSR keep
  // what they held, with `flags` added); their pending events are dropped.
  void reset(const char* why, uint32_t flags);

  Scheduler sched;
  Bus bus;
  // The registers and the runner's memory: what DMA1 reaches (so built
  // before the models), and the runners' way to a register.
  AddressMap addressMap;
  InterruptController irq;
  SignalFanout video;  // listeners: the virtual monitor, a waveform writer

  // The models, built from the list in board.cpp (a new one goes there too).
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
  IwdgModel iwdg;

 private:
  // What the constructor and every reset do after the models exist.
  void wireUp();
  // `visit(model)` for every peripheral model, in the order they are built.
  template <class Visit>
  void eachModel(Visit visit);
  std::vector<Reset> resets_;
  std::function<void(const char*, uint32_t)> restart_;
};

}  // namespace sim
