// A GDB remote-protocol server for the emulated board: `target remote :PORT`
// in gdb-multiarch or arm-none-eabi-gdb debugs the firmware image as it runs.
//
//   Session   answers the debugger's packets against the emulator (no socket:
//             tests feed it packets);
//   Server    the listening socket on 127.0.0.1 and the one connection;
//   runWithDebugger  the run loop: slices of emulated time while the core
//             runs, the debugger's packets while it is halted. A halted core
//             holds the whole board's time: no timer, DMA, serial bit or scan
//             line moves until the debugger lets it go on.
//
// The target description names the core an M-profile one (the feature
// org.gnu.gdb.arm.m-profile), so that the debugger unwinds through exception
// frames, and adds msp, psp, primask, basepri, faultmask and control
// (org.gnu.gdb.arm.m-system).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "emulator.h"
#include "gdb_packets.h"

namespace emu::gdb {

// What the debugger asked the halted core to do next.
enum class Resume { None, Continue, Step, Kill, Detach };

class Session {
 public:
  explicit Session(Emulator& emulator) : emu_(emulator) {}

  // Answers one packet (its payload). `reply` is what goes back at once;
  // `hasReply` is false for a resume (its answer is the next stop reply)
  // and for kill.
  Resume handle(const std::string& packet, std::string& reply, bool& hasReply);

  // The reply that tells the debugger why the core halted: the signal
  // number and, for a watchpoint, which access.
  static std::string stopReply(const DebugEvent& event, int signal);
  void setLastStop(const std::string& reply) { lastStop_ = reply; }
  bool noAckMode() const { return noAck_; }
  // A new debugger connects: the last one's points go, acknowledgements
  // are on again.
  void restart();
  // Removes the breakpoints and watchpoints the debugger set.
  void dropPoints();
  // A line for the user that the last packet left ("" for none).
  std::string takeNote() { return std::move(note_); }

  // The target description the server hands out (qXfer:features:read).
  static const std::string& targetXml();

 private:
  std::string readRegisters();
  std::string memoryRead(const std::string& args);
  std::string memoryWrite(const std::string& args, bool binary);
  std::string point(const std::string& args, bool insert);
  std::string query(const std::string& packet);
  std::string monitor(const std::string& command);
  bool resumeAddress(const std::string& args);

  // A breakpoint or watchpoint as the debugger set it (Z packet fields).
  struct Point {
    int type;
    uint32_t addr, kind;
    bool operator==(const Point& o) const { return type == o.type && addr == o.addr && kind == o.kind; }
  };
  std::string setPoint(DebugAgent& debugger, const Point& p, bool insert);

  Emulator& emu_;
  std::vector<Point> points_;
  std::string note_;
  std::string lastStop_ = "S05";
  bool noAck_ = false;
  size_t hardwareBreakpoints_ = 0;
};

// Why the debugger stopped serving.
enum class End {
  None,
  Detached,       // 'D': the debugger let go
  Killed,         // 'k'
  Gone,           // the connection closed
  ProtocolError,  // the peer does not speak the protocol
  Interrupted,    // Ctrl-C or the window closed on the emulator's side
  RunEnded,       // the run reached its end (the debugger was told)
};

class Server {
 public:
  Server() = default;
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Listens on 127.0.0.1:`port` (0: any free port, see port()).
  bool listen(int port, std::string& error);
  int port() const { return port_; }
  bool connected() const { return conn_ >= 0; }
  // Takes a waiting connection, if there is one; `waitMs` < 0 blocks.
  bool accept(int waitMs);

  // Sends a packet (framed, and again when the debugger asks).
  void send(const std::string& payload);
  // Between slices of a run: true when the debugger asked the core to halt
  // (Ctrl-C); a lost connection or a protocol error sets end().
  bool interruptRequested();
  // Blocks for the next packet, asking `keepGoing` every few milliseconds
  // (false ends the wait: End::Interrupted). False when there is no more.
  bool nextPacket(std::string& packet, const std::function<bool()>& keepGoing);

  End end() const { return end_; }
  void clearEnd() { end_ = End::None; }
  const std::string& error() const { return error_; }
  void setNoAck(bool on) { noAck_ = on; }
  void close();

 private:
  bool receive(int waitMs);
  void process();

  int listen_ = -1;
  int conn_ = -1;
  int port_ = 0;
  PacketReader reader_;
  std::vector<Incoming> incoming_;
  std::vector<std::string> packets_;
  bool interrupt_ = false;
  bool noAck_ = false;
  int badInARow_ = 0;
  bool spoken_ = false;  // the connection has sent something a debugger sends
  std::string lastSent_;
  End end_ = End::None;
  std::string error_;
};

// What the runner's loop supplies: the checkpoint between slices (true:
// the run ends now), what to do while the core is halted, the planned end
// and the slice length, as RunSession has them.
struct RunControl {
  std::function<bool(sim::Cycles now)> checkpoint;
  std::function<bool()> idle;  // while halted: true when the run should end
  std::function<sim::Cycles()> plannedEnd;
  sim::Cycles slice = sim::kCyclesPerSecond / 1000;
  std::function<void(const std::string&)> say;  // a one-line note for the user (a debugger came or went)
};

struct DebugRunResult {
  StopReason stop = StopReason::TimeLimit;
  End end = End::None;
  std::string message;  // one line for the user, or ""
};

// Runs the emulator with the server: with `waitAtReset` the core stays at
// its reset vector until a debugger connects and lets it go; otherwise it
// runs at once and halts when a debugger connects.
DebugRunResult runWithDebugger(Emulator& emulator, Server& server, const RunControl& control, bool waitAtReset);

}  // namespace emu::gdb
