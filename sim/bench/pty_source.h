// Terminal input from a pseudo-terminal: any program (screen, picocom, a
// script writing to the path) talks to the simulated board as if the path
// were the board's USB serial port.
//
// Usage:
//   sim::PtySource pty;                       // opens /dev/pts/N
//   if (!pty.ok()) die(pty.error());
//   pty.link("/tmp/vgaterm");                 // optional stable name
//   printf("terminal input on %s\n", pty.path().c_str());
//   sim::PtySerialFeed feed(board.sched, board.usart2, pty);   // paces bytes into USART2
//   loop: run a slice of emulated time, then pace it to the wall clock with
//         pty.waitForInput(ms) as the sleep (it returns early when bytes come).
//
// The slave side is put in raw mode (no echo, no CR/LF translation, 8 bits),
// so bytes pass unchanged. This object keeps the slave side open itself, so
// a client may close the path and open it again without the master seeing a
// hang-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "serial_feed.h"

namespace sim {

class PtySource : public ByteFeed {
 public:
  PtySource();
  ~PtySource() override;
  PtySource(const PtySource&) = delete;
  PtySource& operator=(const PtySource&) = delete;

  bool ok() const { return master_ >= 0; }
  const std::string& error() const { return error_; }
  // The slave side's path (e.g. /dev/pts/3): the program that types opens it.
  const std::string& path() const { return path_; }

  // Makes `linkPath` a symbolic link to path(), replacing an older link
  // there (never a regular file); removed again on destruction.
  bool link(const std::string& linkPath);

  // Reads what has been written to the slave side, at most `max` bytes;
  // returns 0 at once when nothing is there.
  size_t poll(uint8_t* buf, size_t max);
  size_t take(uint8_t* buf, size_t max) override { return poll(buf, max); }

  // Blocks until bytes can be read or timeoutMs passes (poll(2)); true when
  // bytes are there. For pacing an interactive run to the wall clock only.
  bool waitForInput(int timeoutMs);

  uint64_t bytesRead() const { return bytesRead_; }
  // The master side, readable when bytes are there: for a runner that waits
  // on it together with other descriptors.
  int fd() const { return master_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::string link_;
  std::string error_;
  uint64_t bytesRead_ = 0;
};

}  // namespace sim
