// The reader state of a receive ring (struct dmasinfos, serial.h) as the
// board lays it out in RAM: every address 32 bits wide. The emulator reads
// the state out of an image's memory through this declaration; serial.h
// checks on both targets that it matches the firmware's own struct member
// by member, and this header that it has the board's layout everywhere.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct dmasinfos_board {
  uint32_t hdma;        // the channel's handle
  uint32_t start;       // first byte of the ring
  uint32_t end;         // one past the last byte
  uint32_t rd_pointer;  // next byte to deliver
  int32_t decr;
};

// Five 32-bit members, no padding: the same on the board and on this computer.
static_assert(alignof(struct dmasinfos_board) == 4 && sizeof(struct dmasinfos_board) == 5 * 4,
              "the board's reader state is five 32-bit words");
