// Receive rings: circular DMA stores every received byte into a 256-byte ring
// with no processor work; the reader compares the channel's remaining count
// (CNDTR) with its own counter to tell whether bytes are waiting.
#pragma once

#include <stdint.h>

#include "globals.h"
#include "serial_layout.h"
#include "stm32l4xx_hal.h"

// Ring size, circular transfer length and reset value of decr: the reader's
// test works only while these three are the same number.
#define SERIAL_BUFFER_RX_SIZE 256

#ifdef __cplusplus
extern "C" {
#endif

// Reader state of one ring. Addresses are uintptr_t: 32-bit on the board,
// host pointers in the host build.
struct dmasinfos {
  DMA_HandleTypeDef* hdma;  // the channel that fills the ring; only CNDTR is read
  uintptr_t start;          // first byte of the ring
  uintptr_t end;            // one past the last byte
  uintptr_t rd_pointer;     // next byte to deliver
  int decr;                 // CNDTR when the writer stands where the reader stands
};

// struct dmasinfos_board is this struct as the board lays it out: member
// for member in the same word, a word being an address wide (32 bits on the
// board, where the two are the same bytes). A member added, moved or
// widened here must be made there too.
#define SERIAL_SAME_WORD_ON_BOARD(m)                                                                          \
  static_assert(offsetof(struct dmasinfos, m) == offsetof(struct dmasinfos_board, m) / 4 * sizeof(uintptr_t), \
                "dmasinfos." #m " lies where dmasinfos_board." #m " does")
SERIAL_SAME_WORD_ON_BOARD(hdma);
SERIAL_SAME_WORD_ON_BOARD(start);
SERIAL_SAME_WORD_ON_BOARD(end);
SERIAL_SAME_WORD_ON_BOARD(rd_pointer);
SERIAL_SAME_WORD_ON_BOARD(decr);
#undef SERIAL_SAME_WORD_ON_BOARD
static_assert(sizeof(struct dmasinfos) == sizeof(struct dmasinfos_board) / 4 * sizeof(uintptr_t),
              "dmasinfos has the members of dmasinfos_board");

extern uint8_t serialBufferUSB[SERIAL_BUFFER_RX_SIZE];   // USART2, DMA1 channel 6
extern uint8_t serialBufferCMOS[SERIAL_BUFFER_RX_SIZE];  // USART1, DMA1 channel 5 (never read)
extern struct dmasinfos serialdmaUSB;
extern struct dmasinfos serialdmaCMOS;

void initSerialDmasStructs(struct dmasinfos* dmainfo, DMA_HandleTypeDef* hdma, uint8_t* p, int size);
void startSerial(void);

// The reader, in line: the main loop calls it for every byte it hands over.
static inline bool getOneC(struct dmasinfos* dmainfo, uint8_t* c) {
  // One read of the count per call, before the byte: a byte that the count
  // announces is already stored.
  uint32_t remaining = dmainfo->hdma->Instance->CNDTR;
  if (remaining == (uint32_t)dmainfo->decr) {
    return false;
  }
  // The DMA writes the ring behind the compiler's back.
  *c = *(volatile uint8_t*)dmainfo->rd_pointer;
  dmainfo->rd_pointer++;
  if (dmainfo->rd_pointer == dmainfo->end) {
    dmainfo->rd_pointer = dmainfo->start;
    dmainfo->decr = SERIAL_BUFFER_RX_SIZE;
  } else {
    dmainfo->decr--;
  }
  return true;
}

static inline bool getOneCfromUSB(uint8_t* c) { return getOneC(&serialdmaUSB, c); }

#ifdef __cplusplus
}
#endif
