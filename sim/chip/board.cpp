#include "board.h"

#include <cstddef>
#include <iterator>
#include <new>

namespace sim {

// The one list of the board's parts that are built from arguments, each
// with them, in the order board.h declares them: a peripheral model is
// MODEL(member, (arguments)), the video pins (wires between the models, they
// outlive a reset) are WIRES. The constructor builds each part from it,
// reset() builds each model anew from it, and the bus map and the clock
// gates come from it. A macro, since the members are built in the
// constructor's initialiser list; its count of models is checked against
// the chip's table of blocks (stm32l432_blocks.h, kAll).
#define SIM_BOARD_PARTS(MODEL, WIRES)                                                 \
  MODEL(rcc, (sched))                                                                 \
  MODEL(flash, ())                                                                    \
  MODEL(pwr, ())                                                                      \
  MODEL(syscfg, ())                                                                   \
  MODEL(gpioA, (blocks::kGpioA))                                                      \
  MODEL(gpioB, (blocks::kGpioB))                                                      \
  MODEL(gpioC, (blocks::kGpioC))                                                      \
  MODEL(gpioH, (blocks::kGpioH))                                                      \
  WIRES(videoPins, (gpioA, gpioB, video))                                             \
  MODEL(dbgmcu, ())                                                                   \
  MODEL(nvic, (irq))                                                                  \
  MODEL(scb, (irq))                                                                   \
  MODEL(systick, (sched, irq, rcc))                                                   \
  MODEL(dma1, (sched, irq, addressMap))                                               \
  MODEL(spi1, (sched, irq, rcc, dma1, videoPins))                                     \
  MODEL(tim1, (blocks::kTim1, sched, irq, rcc, TimModel::SyncOutput::Hsync, videoPins))  \
  MODEL(tim2, (blocks::kTim2, sched, irq, rcc, TimModel::SyncOutput::Vsync, videoPins)) \
  MODEL(usart1, (blocks::kUsart1, sched, irq, rcc, dma1))                             \
  MODEL(usart2, (blocks::kUsart2, sched, irq, rcc, dma1))                             \
  MODEL(iwdg, (sched))

#define SIM_BOARD_BUILD(part, arguments)  , part arguments
#define SIM_BOARD_COUNT(model, arguments) +1  // NOLINT(bugprone-macro-parentheses): a term of a sum
#define SIM_BOARD_VISIT(model, arguments) visit(model);
// As renew() below does, with the model's own arguments.
#define SIM_BOARD_RENEW(model, arguments) \
  {                                       \
    using Model = decltype(model);        \
    model.~Model();               /* NOLINT(bugprone-macro-parentheses): a member's name */ \
    new (&model) Model arguments; /* NOLINT(bugprone-macro-parentheses): the argument list */ \
  }
#define SIM_BOARD_SKIP(part, arguments)

namespace {
constexpr size_t kModelCount = 0 SIM_BOARD_PARTS(SIM_BOARD_COUNT, SIM_BOARD_SKIP);
static_assert(kModelCount == std::size(blocks::kAll), "a model on the board for every block in the chip's table");
}  // namespace

template <class Visit>
void Board::eachModel(Visit visit) {
  SIM_BOARD_PARTS(SIM_BOARD_VISIT, SIM_BOARD_SKIP);
}

Board::Board(MemoryRegion& memory) : addressMap(bus, memory) SIM_BOARD_PARTS(SIM_BOARD_BUILD, SIM_BOARD_BUILD) {
  wireUp();
  eachModel([this](Peripheral& model) { bus.attach(model); });
}

void Board::wireUp() {
  tim1.connectSlave(tim2);  // TIM1 TRGO is TIM2's ITR0
  // The host's line reaches each receiver through its RX pin.
  usart1.connectRx([this] { return carries(gpioA, kUsart1RxPin); });
  usart2.connectRx([this] { return carries(gpioA, kUsart2RxPin); });
  // A pixel run reaches the monitor only after the sync edges before it.
  spi1.addSyncTimer(tim1);
  spi1.addSyncTimer(tim2);
  // Each block with a clock-enable bit (in its description) tests it where the RCC keeps it.
  eachModel([this](auto& block) {
    if (block.info().clock.enableOffset) block.setClockGate(rcc.gate(block.info().clock));
  });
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
  // The runner's timing of the chip's buses (the same chip after its reset).
  const Cycles spiDmaStart = spi1.dmaStartCycles();
  DmaPortTiming* const dmaPort = dma1.portTiming();
  std::function<void()> flashUser = flash.takeAcrUser();
  sched.cancelWithin(this, this + 1);
  // The runners' clock subscriptions go over to the new clock controller;
  // the models' own go with them and are made again as they are rebuilt.
  std::vector<ClockTree::Subscription> clockUsers = rcc.takeSubscriptionsOutside(this, this + 1);
  // The interrupt lines and every model anew, as the constructor built them.
  renew(irq);
  SIM_BOARD_PARTS(SIM_BOARD_RENEW, SIM_BOARD_SKIP);
  wireUp();
  rcc.setResetFlags(keptFlags | flags);
  rcc.setPllLockCycles(pllLock);  // the same chip: its PLL locks as before
  usart1.carryLineCounts(lines1);
  usart2.carryLineCounts(lines2);
  spi1.setDmaStartCycles(spiDmaStart);
  dma1.setPortTiming(dmaPort);
  flash.onAcrWritten(flashUser);
  if (flashUser) flashUser();  // ACR holds its reset value again
  rcc.adoptSubscriptions(std::move(clockUsers));  // each told of the reset clocks
}

}  // namespace sim
