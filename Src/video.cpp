// The scan-out engine (the framebuffer and its drawing primitives are in
// framebuffer.cpp).
//
// TIM1 channel 2 (count 84 of every line) is the line event, TIM2 channel 2
// (line 35 of every frame) the frame event, and the DMA1 channel 3 transfer
// complete the row-complete event. Each row is armed in the channel when the
// previous one completes and released by the line event with one write of
// SPI1 CR2.TXDMAEN, so every row starts at the same point of its scan line.
//
// A row starts at the same point only when nothing else runs at its line
// event: no handler shares the video's pre-emption level, so one that runs
// then delays the row. Two other sources of interrupts exist. The receive
// channels (DMA1 channels 5 and 6) interrupt whenever 256 bytes have come,
// at any phase of the line: their lines are held from the first line event
// of the blanking until the window closes, and the handler that closes it
// releases them, so a pending one is taken right then, before the thread
// resumes. (The rings do not depend on these interrupts: a flag that stays
// set for a frame loses nothing.) The tick comes at two fixed phases of the
// line, placed at the video start where no video handler runs.
#include "video.h"

#include "main.h"
#include "stm32l4xx_it.h"

// The two receive channels' lines, both in the first enable word.
static_assert(DMA1_Channel5_IRQn < 32 && DMA1_Channel6_IRQn < 32, "serial lines in ISER[0]/ICER[0]");
#define VID_SERIAL_LINES ((1UL << DMA1_Channel5_IRQn) | (1UL << DMA1_Channel6_IRQn))

uint8_t* framep = &fb[0][0];
uint8_t* curlinep = &fb[0][0];

static volatile uint16_t vline = 0;  // rows completed in the open window
static volatile uint32_t vflag = 0;  // 1 while the visible window is open

void vidInit(void) {
  vflag = 0;
  vline = 0;
  curlinep = framep;
}

// SysTick's period (50,400 cycles) is exactly 31.5 lines, and both it and
// TIM1 count HCLK: its interrupt keeps, for good, the two phases of the line
// (half a line apart) that its count had against TIM1 when it last
// restarted. A write of VAL restarts it; the interrupt comes LOAD + 1 cycles,
// 31.5 lines, later. Restarting it at TIM1 count VID_TICK_RESTART_COUNT puts
// its phases at that count and 400 counts on, both in the stretch of the
// line where no video handler runs: after the line event's handler has
// ended and before the row completes.
#define VID_TICK_RESTART_COUNT 224U

void vidPlaceTick(void) {
  TIM_TypeDef* tim = htim1.Instance;
  // The count passes the mark once per line: wait until it is below it,
  // then for the first reading at or above it.
  while (tim->CNT >= VID_TICK_RESTART_COUNT) {
  }
  while (tim->CNT < VID_TICK_RESTART_COUNT) {
  }
  SysTick->VAL = 0U;
}

// The frame event's work: from here to the 480th row the core sleeps
// between handlers, so the thread cannot delay a line event.
static inline void vidOpenWindow(void) {
  vflag = 1;
  HAL_PWR_EnableSleepOnExit();
}

VGATERM_SRAM2_CODE void HAL_TIM_OC_DelayElapsedCallback(TIM_HandleTypeDef* htim) {
  static uint8_t firstcall = 1;

  if (htim == &htim1) {
    if (vflag == 0) {
      // Blanking: a receive interrupt now could still be running at the
      // frame event. The barrier makes the hold take effect before this
      // handler returns, so a line that pends meanwhile is not tail-chained.
      NVIC->ICER[0] = VID_SERIAL_LINES;
      __DSB();
      return;
    }
    if (firstcall == 1) {
      // Nothing is armed yet after reset: CPAR, the channel and SPI1
      // are brought up here, for the first row only.
      myHAL_SPI_Transmit_DMA(&hspi1, curlinep, VID_ROW_BYTES);
      firstcall = 0;
    } else {
      // The row is armed; letting the SPI request bytes starts it.
      hspi1.Instance->CR2 |= SPI_CR2_TXDMAEN;
    }
  } else if (htim == &htim2) {
    vidOpenWindow();
  }
}

// Frame event (TIM2 channel 2 compare at line 35). Channel 2's compare is
// TIM2's one enabled interrupt source (CC2IE alone, channel 2 an output), so
// the handler clears its flag and opens the window itself rather than
// through the timer dispatch: the window's first line event comes 168
// cycles after this one, and the shorter this path, the more of the chip's
// unknown costs (bus bridges, wait states, stacking) fit before it. The
// flag is cleared first: the write reaches TIM2 across the APB1 bridge
// while the rest runs.
VGATERM_SRAM2_CODE void TIM2_IRQHandler(void) {
  TIM2->SR = ~TIM_SR_CC2IF;
  vidOpenWindow();
  // Nothing may be left in the write buffer at the exception return
  // (Cortex-M4 erratum 838869), and the flag must be clear by then.
  __DSB();
}

// Row complete: the row's last byte is in the SPI FIFO (or the transfer failed,
// which is handled alike). Arms the next row so that the line event only has
// to release it.
VGATERM_SRAM2_CODE void DMA1_Channel3_IRQHandler(void) {
  DMA_Channel_TypeDef* ch = hdma_spi1_tx.Instance;
  DMA_TypeDef* dma = hdma_spi1_tx.DmaBaseAddress;
  uint32_t flagShift = hdma_spi1_tx.ChannelIndex & 0x1CU;
  SPI_TypeDef* spi = hspi1.Instance;

  ch->CCR &= ~(DMA_CCR_TCIE | DMA_CCR_TEIE);
  dma->IFCR = (DMA_ISR_TCIF1 << flagShift);
  // The SPI keeps shifting out what its FIFO holds; only the requests stop.
  spi->CR2 &= ~SPI_CR2_TXDMAEN;
  // The receive side is never read and overruns during every row; reading
  // DR then SR clears the overrun flag.
  __IO uint32_t tmpreg = spi->DR;
  tmpreg = spi->SR;
  (void)tmpreg;

  vline = (uint16_t)(vline + 1);
  if (vline == VID_ROWS) {
    vflag = 0;
    vline = 0;
    curlinep = framep;
    HAL_PWR_DisableSleepOnExit();
    // Receive interrupts held during the window are taken now, tail-chained
    // to this handler, before the thread resumes.
    NVIC->ISER[0] = VID_SERIAL_LINES;
  } else {
    curlinep += VID_ROW_BYTES;
  }

  // LDMATX was cleared by the full start with SPE still clear and is never
  // set; ERRIE, set there, stays set (the SPI1 interrupt line is disabled, so
  // nothing listens to it). Neither is written while SPE is set.
  // CNDTR and CMAR take new values only while the channel is disabled.
  ch->CCR &= ~DMA_CCR_EN;
  dma->IFCR = (DMA_ISR_GIF1 << flagShift);
  ch->CNDTR = VID_ROW_BYTES;
  ch->CMAR = (uintptr_t)curlinep;
  ch->CCR |= (DMA_CCR_TCIE | DMA_CCR_TEIE);
  ch->CCR &= ~DMA_CCR_HTIE;
  if ((spi->CR1 & SPI_CR1_SPE) != SPI_CR1_SPE) {
    spi->CR1 |= SPI_CR1_SPE;
  }
  // Enabled while TXDMAEN is clear: no byte moves before the next line event.
  ch->CCR |= DMA_CCR_EN;
  // A store to a peripheral right before the exception return can make the
  // core take the next exception wrongly (Cortex-M4 erratum 838869): the
  // barrier lets the store complete first.
  __DSB();
}

void myHAL_SPI_Transmit_DMA(SPI_HandleTypeDef* hspi, uint8_t* pData, uint16_t Size) {
  hspi->Instance->CR1 |= SPI_CR1_BIDIOE;
  hspi->Instance->CR2 &= ~SPI_CR2_LDMATX;
  myHAL_DMA_Start_IT2(hspi->hdmatx, (uintptr_t)pData, (uintptr_t)&hspi->Instance->DR, Size);
  // CR2's settings are made while SPE is clear; from then on only TXDMAEN
  // changes (nothing listens to ERRIE: the SPI1 interrupt line is disabled).
  hspi->Instance->CR2 |= SPI_CR2_ERRIE;
  if ((hspi->Instance->CR1 & SPI_CR1_SPE) != SPI_CR1_SPE) {
    hspi->Instance->CR1 |= SPI_CR1_SPE;
  }
  hspi->Instance->CR2 |= SPI_CR2_TXDMAEN;
}

// Always memory to peripheral; the configured direction is not looked at.
void myHAL_DMA_Start_IT2(DMA_HandleTypeDef* hdma, uintptr_t SrcAddress, uintptr_t DstAddress, uint32_t DataLength) {
  DMA_Channel_TypeDef* ch = hdma->Instance;

  ch->CCR &= ~DMA_CCR_EN;
  hdma->DmaBaseAddress->IFCR = (DMA_ISR_GIF1 << (hdma->ChannelIndex & 0x1CU));
  ch->CNDTR = DataLength;
  ch->CPAR = DstAddress;
  ch->CMAR = SrcAddress;
  ch->CCR &= ~DMA_CCR_HTIE;
  ch->CCR |= (DMA_CCR_TCIE | DMA_CCR_TEIE);
  ch->CCR |= DMA_CCR_EN;
}
