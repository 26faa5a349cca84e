#include "byte_account.h"

#include "host_system.h"
#include "serial.h"

namespace web {

void ByteAccount::sample(uint64_t received) {
  received_ = received;
  const dmasinfos& ring = serialdmaUSB;
  if (!ring.hdma || ring.end <= ring.start) return;  // the firmware has not set the ring up yet
  const uintptr_t size = ring.end - ring.start;
  if (lastRead_ == 0) lastRead_ = ring.start;
  // The reader moves forward only, by less than a ring between two looks.
  handed_ += (ring.rd_pointer - lastRead_ + size) % size;
  lastRead_ = ring.rd_pointer;
  lastCount_ = system_.peek(&ring.hdma->Instance->CNDTR);
}

uint64_t ByteAccount::waiting() const {
  if (lastRead_ == 0) return 0;
  const dmasinfos& ring = serialdmaUSB;
  const uintptr_t size = ring.end - ring.start;
  // The channel counts down from the ring's size: the writer stands at
  // size - count, the reader at its pointer.
  const uintptr_t writer = (size - lastCount_) % size;
  const uintptr_t reader = lastRead_ - ring.start;
  return (writer - reader + size) % size;
}

uint64_t ByteAccount::lost() const {
  const uint64_t accounted = handed_ + waiting();
  return received_ > accounted ? received_ - accounted : 0;
}

}  // namespace web
