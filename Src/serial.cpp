// Receive rings and their reader.
//
// After n bytes the channel's CNDTR reads 256 - (n mod 256), with 256 in place
// of 0, and the DMA lowers it only after the byte is in memory. The reader's
// decr is what CNDTR shows when the writer stands at rd_pointer, so CNDTR !=
// decr means bytes are waiting. 256 unread bytes look like none: the writer
// has lapped the reader and those bytes are lost.
#include "serial.h"

#include "main.h"

uint8_t serialBufferUSB[SERIAL_BUFFER_RX_SIZE];
uint8_t serialBufferCMOS[SERIAL_BUFFER_RX_SIZE];
struct dmasinfos serialdmaUSB;
struct dmasinfos serialdmaCMOS;

void initSerialDmasStructs(struct dmasinfos* dmainfo, DMA_HandleTypeDef* hdma, uint8_t* p, int size) {
  dmainfo->rd_pointer = (uintptr_t)p;
  dmainfo->hdma = hdma;
  dmainfo->start = (uintptr_t)p;
  dmainfo->end = (uintptr_t)p + (uintptr_t)size;
  dmainfo->decr = SERIAL_BUFFER_RX_SIZE;
}

void startSerial(void) {
  // Each reader is complete before its channel starts counting down from 256.
  initSerialDmasStructs(&serialdmaUSB, &hdma_usart2_rx, serialBufferUSB, SERIAL_BUFFER_RX_SIZE);
  initSerialDmasStructs(&serialdmaCMOS, &hdma_usart1_rx, serialBufferCMOS, SERIAL_BUFFER_RX_SIZE);
  HAL_UART_Receive_DMA(&huart2, serialBufferUSB, SERIAL_BUFFER_RX_SIZE);
  HAL_UART_Receive_DMA(&huart1, serialBufferCMOS, SERIAL_BUFFER_RX_SIZE);
}
