// Framebuffer, drawing primitives and the scan-out engine that sends one
// framebuffer row per scan line through DMA1 channel 3 to SPI1 (MOSI = pixels).
#pragma once

#include <stdint.h>

#include "globals.h"
#include "stm32l4xx_hal.h"

#define VID_ROWS       480  // scan lines that carry picture
#define VID_ROW_BYTES  79   // bytes sent per scan line (632 pixels)
#define VID_DRAW_WIDTH 624  // drawable pixels per row: bytes 0 to 77; byte 78 stays dark
// A band is the eight rows of one line of text cells: 632 contiguous bytes.
#define VID_BAND_ROWS  8
#define VID_BANDS      (VID_ROWS / VID_BAND_ROWS)
#define VID_BAND_BYTES (VID_BAND_ROWS * VID_ROW_BYTES)

#ifdef __cplusplus
extern "C" {
#endif

// One bit per pixel, bit 7 of a byte the leftmost pixel, a set bit lit.
extern uint8_t fb[VID_ROWS][VID_ROW_BYTES];
// First row of every frame (never moved) and the row the DMA channel holds armed.
extern uint8_t* framep;
extern uint8_t* curlinep;

// What may be lit, so that a clear costs what is on the screen rather than
// the screen's size. All zero (as at reset) means nothing is known: the next
// clear zeroes every byte. Every primitive that writes fb notes what it
// wrote with vidMarkDrawn; code that writes fb otherwise calls
// vidMarkAllDrawn.
typedef struct vidDrawnRecord {
  uint32_t blackBands[2];        // bit b % 32 of word b / 32: band b is all black
  uint8_t blackTail[VID_BANDS];  // the last blackTail[b] bytes of each row of band b are black
} vidDrawnRecord;

extern vidDrawnRecord vidDrawn;

// Bytes 0 .. endByte-1 of the rows of `band` may have been lit (endByte 1..79).
static inline void vidMarkDrawn(unsigned band, unsigned endByte) {
  const unsigned tail = VID_ROW_BYTES - endByte;
  const unsigned was = vidDrawn.blackTail[band];
  if (was > tail) {
    vidDrawn.blackTail[band] = (uint8_t)tail;
    // A band is in blackBands exactly while its whole rows are black.
    if (was == VID_ROW_BYTES) {
      vidDrawn.blackBands[band >> 5] &= ~(1u << (band & 31u));
    }
  }
}

void vidMarkAllDrawn(void);

void setPix(uint16_t x, uint16_t y, int val);
void vidClearScreen(void);
void vidDrawFrame(void);
void vidDrawGrid(void);
void vidInit(void);
// At the video start, right after TIM1 starts: puts the tick's two phases
// of the line where no video handler runs.
void vidPlaceTick(void);

// Register-level starts of the pixel stream: no locks, states or callbacks,
// so that the first row goes out with the least delay after the line event.
void myHAL_SPI_Transmit_DMA(SPI_HandleTypeDef* hspi, uint8_t* pData, uint16_t Size);
void myHAL_DMA_Start_IT2(DMA_HandleTypeDef* hdma, uintptr_t SrcAddress, uintptr_t DstAddress, uint32_t DataLength);

void HAL_TIM_OC_DelayElapsedCallback(TIM_HandleTypeDef* htim);
void DMA1_Channel3_IRQHandler(void);

#ifdef __cplusplus
}
#endif
