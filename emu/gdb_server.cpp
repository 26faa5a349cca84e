/*
 * Lets a GDB client halt, inspect, step and resume the emulated board over a local TCP connection.
 * Server owns the sockets and turns received bytes into queued packets and an interrupt flag;
 * Session turns one packet into a reply and a Resume value, without touching the socket.
 * runWithDebugger joins them: while halted it feeds packets to the session, while running it
 * executes slices and looks for an interrupt in between. Why a connection ended is kept in the
 * server's end state, which the loop reads after a failed call and clears before it waits for the
 * next debugger.
 */
#include "gdb_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace emu::gdb {

namespace {

constexpr int kRegisterCount = static_cast<int>(CoreReg::Count);
// Indexed by CoreReg, whose value is also the register number in the p and P packets and the
// position in g and G. A new register needs its name at the same index here.
const char* const kRegisterNames[kRegisterCount] = {
    "r0",  "r1", "r2", "r3", "r4",   "r5",  "r6",  "r7",      "r8",      "r9",        "r10",    "r11",
    "r12", "sp", "lr", "pc", "xpsr", "msp", "psp", "primask", "basepri", "faultmask", "control"};

// Signals of the stop replies.
constexpr int kSigInt = 2;
constexpr int kSigTrap = 5;
constexpr int kSigSegv = 11;

// The Cortex-M4's flash patch unit has six instruction comparators.
constexpr size_t kHardwareBreakpoints = 6;

constexpr const char* kNoFlashWrites =
    "flash cannot be written by the debugger; start vgaterm-emu with the new image instead";

// A debugger sends nothing like this many bad packets in a row.
constexpr int kMaxBadPackets = 8;

// No leading zeros, as the protocol's numbers are written; 64 bits need at most 16 digits and the
// terminator, which buf holds.
std::string hexNumber(uint64_t v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
  return buf;
}

// "ADDR,LEN" at the front of `args`; `rest` gets what follows a ':' or ','.
bool addressAndLength(const std::string& args, uint64_t& addr, uint64_t& len, std::string* rest) {
  // With rest null, "20000000,4" is accepted and anything after the length is an error. With rest
  // given, a separator after the length is required: "20000000,2:beef" leaves "beef" in rest.
  const size_t comma = args.find(',');
  if (comma == std::string::npos) return false;
  size_t end = args.find_first_of(":,", comma + 1);
  if (rest) {
    if (end == std::string::npos) return false;
    *rest = args.substr(end + 1);
  } else if (end != std::string::npos) {
    return false;
  }
  // The address is checked against 32 bits before the sum is formed, so the sum cannot wrap. A
  // range may end exactly at the top of the address space: 0xFFFFFFFF with length 1 passes, with
  // length 2 it fails.
  if (end == std::string::npos) end = args.size();
  return parseHexNumber(args.substr(0, comma), addr) && parseHexNumber(args.substr(comma + 1, end - comma - 1), len) &&
         addr <= UINT32_MAX && len <= kMaxPacket && addr + len <= uint64_t{UINT32_MAX} + 1;
}

// The reverse of wordHex: "01010008" gives 0x08000101. Text of another length than eight digits is
// refused, and value is then left alone.
bool wordFromHex(const std::string& text, uint32_t& value) {
  std::vector<uint8_t> b;
  if (!fromHex(text, b) || b.size() != 4) return false;
  value = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  return true;
}

}  // namespace

// ---- the target description ----------------------------------------------

const std::string& Session::targetXml() {
  // Built on the first call and kept, so the debugger can read it in chunks from one unchanging
  // string. The entries carry no explicit register numbers; GDB counts them in document order,
  // which must therefore stay the order of CoreReg.
  static const std::string xml = [] {
    std::string x =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE target SYSTEM \"gdb-target.dtd\">\n<target version=\"1.0\">\n"
        "<architecture>arm</architecture>\n<feature name=\"org.gnu.gdb.arm.m-profile\">\n";
    for (int i = 0; i <= static_cast<int>(CoreReg::Xpsr); ++i) {
      const char* type = i == 13 ? " type=\"data_ptr\"" : i == 15 ? " type=\"code_ptr\"" : " type=\"int\"";
      x += std::string("<reg name=\"") + kRegisterNames[i] + "\" bitsize=\"32\"" + type + "/>\n";
    }
    x += "</feature>\n<feature name=\"org.gnu.gdb.arm.m-system\">\n";
    // This feature carries on after the core registers, so that the implied numbers keep matching
    // the indexes used by p and P.
    for (int i = static_cast<int>(CoreReg::Msp); i < kRegisterCount; ++i) {
      const char* type = i <= static_cast<int>(CoreReg::Psp) ? "data_ptr" : "int";
      x += std::string("<reg name=\"") + kRegisterNames[i] + "\" bitsize=\"32\" type=\"" + type +
           "\" group=\"system\"/>\n";
    }
    x += "</feature>\n</target>\n";
    return x;
  }();
  return xml;
}

// ---- packets ----------------------------------------------------------------

std::string Session::stopReply(const DebugEvent& event, int signal) {
  // A plain stop with signal 5 gives "T05". A write watchpoint hit at 0x20000100 gives
  // "T05watch:20000100;", from which the debugger learns which watchpoint fired.
  char buf[48];
  std::snprintf(buf, sizeof buf, "T%02x", signal & 0xFF);
  std::string r = buf;
  if (event.kind == DebugEvent::Kind::Watchpoint) {
    const char* what = event.watch == WatchKind::Write ? "watch" : event.watch == WatchKind::Read ? "rwatch" : "awatch";
    r += std::string(what) + ":" + hexNumber(event.addr) + ";";
  }
  return r;
}

std::string Session::readRegisters() {
  std::string out;
  for (int i = 0; i < kRegisterCount; ++i) out += wordHex(emu_.debugger().readRegister(static_cast<CoreReg>(i)));
  return out;
}

std::string Session::memoryRead(const std::string& args) {
  uint64_t addr = 0, len = 0;
  // Each byte takes two hex digits in the reply, so half of kMaxPacket, 8192 bytes, is the most
  // that fits in one packet.
  if (!addressAndLength(args, addr, len, nullptr) || len > kMaxPacket / 2) return "E01";
  std::vector<uint8_t> bytes(len);
  if (!emu_.debugger().debugRead(static_cast<uint32_t>(addr), bytes.data(), bytes.size())) return "E02";
  return toHex(bytes.data(), bytes.size());
}

std::string Session::memoryWrite(const std::string& args, bool binary) {
  uint64_t addr = 0, len = 0;
  std::string data;
  if (!addressAndLength(args, addr, len, &data)) return "E01";
  std::vector<uint8_t> bytes;
  // Binary data has had its escapes undone by PacketReader, so it is taken byte for byte. It may
  // itself contain ':' or ',', which does no harm because the split happens at the first separator
  // after the length.
  if (binary)
    bytes.assign(data.begin(), data.end());
  else if (!fromHex(data, bytes))
    return "E01";
  // The announced length must equal the decoded data; a mismatch is refused before any memory is
  // written.
  if (bytes.size() != len) return "E01";
  // GDB tests for the X packet with a write of no bytes. Answering before the flash check lets
  // that test succeed even at a flash address.
  if (len == 0) return "OK";
  // GDB's load writes the image's sections: the emulator runs the image it
  // was started with.
  if (addr < kFlashSize || inFlash(static_cast<uint32_t>(addr))) {
    // GDB says only "Load failed": the reason goes to the emulator's
    // standard error too.
    note_ = "the debugger's load was refused: " + std::string(kNoFlashWrites);
    // The "E." form carries text for the debugger to show, where "E01" would be a bare number.
    return std::string("E.") + kNoFlashWrites;
  }
  return emu_.debugger().debugWrite(static_cast<uint32_t>(addr), bytes.data(), bytes.size()) ? "OK" : "E02";
}

// For example "0,8000100,2" is a software breakpoint at 0x08000100 with kind 2. An empty reply
// tells the debugger that the type is not supported, while E01 means a supported type with
// malformed numbers. For watchpoints the kind is the length in bytes, here 1 to 65536.
std::string Session::point(const std::string& args, bool insert) {
  // TYPE,ADDR,KIND: 0 software and 1 hardware breakpoint, 2 write, 3 read,
  // 4 access watchpoint.
  if (args.size() < 2 || args[1] != ',' || args[0] < '0' || args[0] > '4') return "";
  const int type = args[0] - '0';
  uint64_t addr = 0, kind = 0;
  const std::string rest = args.substr(2);
  const size_t comma = rest.find(',');
  if (comma == std::string::npos || !parseHexNumber(rest.substr(0, comma), addr) || addr > UINT32_MAX) return "E01";
  std::string kindText = rest.substr(comma + 1);
  kindText = kindText.substr(0, kindText.find(';'));  // conditions are not evaluated here
  if (!parseHexNumber(kindText, kind) || kind == 0 || kind > 0x10000) return "E01";
  DebugAgent& cpu = emu_.debugger();
  const uint32_t a = static_cast<uint32_t>(addr);
  const Point p{type, a, static_cast<uint32_t>(kind)};
  const std::string r = setPoint(cpu, p, insert);
  // The list changes only after the CPU accepted the change, so it names what dropPoints has to
  // take out again when the debugger leaves.
  if (r == "OK") {
    if (insert)
      points_.push_back(p);
    else if (auto it = std::find(points_.begin(), points_.end(), p); it != points_.end())
      points_.erase(it);
  }
  return r;
}

// Changes the CPU's points and the hardware count but leaves points_ alone. dropPoints relies on
// this, as it calls here while iterating over that list.
std::string Session::setPoint(DebugAgent& cpu, const Point& p, bool insert) {
  const int type = p.type;
  const uint32_t a = p.addr;
  const uint64_t kind = p.kind;
  if (type <= 1) {
    // Both breakpoint types use the same CPU call; type 1 is additionally counted to keep the
    // chip's limit. With six set, a seventh gets E03, while software breakpoints still go through.
    if (type == 1 && insert && hardwareBreakpoints_ >= kHardwareBreakpoints) return "E03";
    const bool ok = insert ? cpu.addBreakpoint(a) : cpu.removeBreakpoint(a);
    if (ok && type == 1 && insert) ++hardwareBreakpoints_;
    if (ok && type == 1 && !insert && hardwareBreakpoints_ > 0) --hardwareBreakpoints_;
    return ok ? "OK" : "E02";
  }
  const WatchKind w = type == 2 ? WatchKind::Write : type == 3 ? WatchKind::Read : WatchKind::Access;
  const uint32_t len = static_cast<uint32_t>(kind);
  return (insert ? cpu.addWatchpoint(a, len, w) : cpu.removeWatchpoint(a, len, w)) ? "OK" : "E02";
}

// Prepares the session for a newly attached debugger: no points left from the one before,
// acknowledgements on again, and "S05" (a trap) as the answer to '?'.
void Session::restart() {
  dropPoints();
  lastStop_ = "S05";
  noAck_ = false;
}

// The removals' results are ignored and the list is emptied regardless, so a second call finds
// nothing to do.
void Session::dropPoints() {
  for (const Point& p : points_) setPoint(emu_.debugger(), p, false);
  points_.clear();
}

// The command must match exactly, case and spaces included. An unknown form of reset gets its own
// message, and other text gets the help. The returned text is plain; query turns it into hex for
// the reply.
std::string Session::monitor(const std::string& command) {
  char buf[400];
  sim::Board& b = emu_.board();
  if (command == "time" || command == "info") {
    // The emulator holds every model while the core is halted, whatever the
    // freeze bits say; they are shown for what the firmware set up for the
    // chip, where a timer with its bit clear runs on.
    std::snprintf(buf, sizeof buf,
                  "emulated time %.6f s (%llu time-base cycles), %llu processor cycles executed\n"
                  "while the core is halted the whole board's time stands\n"
                  "DBGMCU freeze bits for the chip: TIM1 %s, TIM2 %s (a clear bit lets that timer run on "
                  "during a halt)\n",
                  static_cast<double>(emu_.now()) / sim::kCyclesPerSecond, static_cast<unsigned long long>(emu_.now()),
                  static_cast<unsigned long long>(emu_.cpu().cpuCycles()),
                  b.dbgmcu.timerFrozenWhenHalted("TIM1") ? "set" : "clear",
                  b.dbgmcu.timerFrozenWhenHalted("TIM2") ? "set" : "clear");
    return buf;
  }
  if (command == "reset" || command == "reset halt" || command == "reset run" || command == "reset init") {
    // As a probe's SYSRESETREQ: the chip restarts, the host and the monitor
    // around it go on, so the emulated time does too. The core is held at the
    // reset vector in every form: the debugger's continue runs it.
    emu_.cpu().resetByDebugger();
    // A later '?' must report the halt at the reset vector and not the stop from before the reset.
    lastStop_ = "S05";
    std::snprintf(buf, sizeof buf,
                  "board reset at %.6f s: every peripheral and the core as after reset; the core waits at its reset "
                  "vector (pc 0x%08x) until continue (flushregs shows the new registers)\n",
                  static_cast<double>(emu_.now()) / sim::kCyclesPerSecond, emu_.cpu().pc());
    return buf;
  }
  if (command.rfind("reset", 0) == 0)
    return "monitor " + command + ": unknown reset form (reset, reset halt, reset run, reset init)\n";
  return "monitor commands: info (emulated time, cycles, timer freeze bits), reset [halt|run|init] (the board "
         "from reset; the core waits at its reset vector until continue)\n"
         "load is refused: the emulator runs the image it was started with\n";
}

// An empty argument means resuming where the core stands and succeeds without a write. Otherwise
// the program counter is set first, as for "c8000100", and a refused write keeps the core halted.
bool Session::resumeAddress(const std::string& args) {
  if (args.empty()) return true;
  uint64_t addr = 0;
  return parseHexNumber(args, addr) && addr <= UINT32_MAX &&
         emu_.debugger().writeRegister(CoreReg::Pc, static_cast<uint32_t>(addr));
}

std::string Session::query(const std::string& p) {
  if (p.rfind("qSupported", 0) == 0)
    return "PacketSize=" + hexNumber(kMaxPacket) + ";qXfer:features:read+;QStartNoAckMode+";
  if (p == "QStartNoAckMode") {
    // This sets just the session's flag. The run loop passes it to the server after sending the
    // "OK", and the '+' for this packet has already gone out by then.
    noAck_ = true;
    return "OK";
  }
  if (p.rfind("qXfer:features:read:", 0) == 0) {
    // qXfer:features:read:ANNEX:OFFSET,LENGTH
    const std::string rest = p.substr(20);
    const size_t colon = rest.find(':');
    if (colon == std::string::npos) return "E01";
    if (rest.substr(0, colon) != "target.xml") return "E00";
    uint64_t offset = 0, len = 0;
    if (!addressAndLength(rest.substr(colon + 1), offset, len, nullptr)) return "E01";
    const std::string& xml = targetXml();
    // The debugger reads the description piece by piece. 'm' means more follows and 'l' marks the
    // last piece: with offset 0 and length 0x100, a longer document gives 'm' and its first 256
    // characters. An offset at or past the end gives a bare 'l', which ends the transfer.
    if (offset >= xml.size()) return "l";
    const std::string part = xml.substr(offset, len);
    return (offset + part.size() >= xml.size() ? "l" : "m") + part;
  }
  if (p == "qAttached") return "1";
  if (p.rfind("qSymbol", 0) == 0) return "OK";
  if (p.rfind("qRcmd,", 0) == 0) {
    std::vector<uint8_t> text;
    // The command text arrives as hex and its output returns as hex, so newlines and '#' in it
    // need no escapes.
    if (!fromHex(p.substr(6), text)) return "E01";
    return toHex(monitor(std::string(text.begin(), text.end())));
  }
  return "";
}

// Answers one packet and tells the caller what to do with the core; this method itself never runs
// it. An empty reply with hasReply true is still sent, since an empty packet is how the protocol
// says "not supported". For resuming packets hasReply is false, because their answer is the stop
// reply sent when the core halts again.
Resume Session::handle(const std::string& packet, std::string& reply, bool& hasReply) {
  hasReply = true;
  reply.clear();
  if (packet.empty()) return Resume::None;
  const char cmd = packet[0];
  const std::string args = packet.substr(1);
  DebugAgent& cpu = emu_.debugger();
  switch (cmd) {
    case '?':
      reply = lastStop_;
      break;
    case 'g':
      reply = args.empty() ? readRegisters() : "E01";
      break;
    case 'G': {
      // The packet must hold all registers at eight digits each, so a shorter one is refused
      // before any register changes.
      if (args.size() != static_cast<size_t>(kRegisterCount) * 8) {
        reply = "E01";
        break;
      }
      bool ok = true;
      for (int i = 0; i < kRegisterCount && ok; ++i) {
        uint32_t v = 0;
        const CoreReg r = static_cast<CoreReg>(i);
        // A register whose value is unchanged is not written, so one that refuses writes does not
        // fail the whole packet when GDB sends its old value back. The loop ends at the first
        // failure, and registers written before it keep their new values.
        ok = wordFromHex(args.substr(static_cast<size_t>(i) * 8, 8), v) &&
             (v == cpu.readRegister(r) || cpu.writeRegister(r, v));
      }
      reply = ok ? "OK" : "E01";
      break;
    }
    case 'p': {
      uint64_t n = 0;
      reply =
          parseHexNumber(args, n) && n < kRegisterCount ? wordHex(cpu.readRegister(static_cast<CoreReg>(n))) : "E01";
      break;
    }
    case 'P': {
      const size_t eq = args.find('=');
      uint64_t n = 0;
      uint32_t v = 0;
      if (eq == std::string::npos || !parseHexNumber(args.substr(0, eq), n) || n >= kRegisterCount ||
          !wordFromHex(args.substr(eq + 1), v)) {
        reply = "E01";
        break;
      }
      reply = cpu.writeRegister(static_cast<CoreReg>(n), v) ? "OK" : "E02";
      break;
    }
    case 'm':
      reply = memoryRead(args);
      break;
    case 'M':
      reply = memoryWrite(args, false);
      break;
    case 'X':
      reply = memoryWrite(args, true);
      break;
    case 'Z':
    case 'z':
      reply = point(args, cmd == 'Z');
      break;
    case 'c':
    case 's':
    case 'C':
    case 'S': {
      // C and S carry a signal first ("C05;ADDR"); there is no signal to pass on here.
      std::string addr = args;
      // In "C05;8000100" the address starts after the semicolon; "C05" alone resumes at the
      // current pc.
      if (cmd == 'C' || cmd == 'S') {
        const size_t semi = args.find(';');
        addr = semi == std::string::npos ? "" : args.substr(semi + 1);
      }
      if (!resumeAddress(addr)) {
        reply = "E01";
        break;
      }
      hasReply = false;
      return cmd == 'c' || cmd == 'C' ? Resume::Continue : Resume::Step;
    }
    case 'D':
      // The reply is sent before the caller acts on Detach and closes the connection.
      reply = "OK";
      return Resume::Detach;
    case 'k':
      hasReply = false;
      return Resume::Kill;
    case 'H':
      reply = "OK";  // one thread
      break;
    case 'T':
      reply = "OK";
      break;
    case 'q':
    case 'Q':
      reply = query(packet);
      break;
    case 'v':
      if (packet == "vKill" || packet.rfind("vKill;", 0) == 0) {
        reply = "OK";
        return Resume::Kill;
      }
      reply = "";  // vCont and the others: not offered, the debugger falls back to c and s
      break;
    default:
      reply = "";  // not supported
      break;
  }
  return Resume::None;
}

// ---- the socket ---------------------------------------------------------------

Server::~Server() {
  // Here close is the member, which ends the debugger's connection; the listening socket is closed
  // separately, because the member leaves it open for the next debugger.
  close();
  if (listen_ >= 0) ::close(listen_);
}

bool Server::listen(int port, std::string& error) {
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_ < 0) {
    error = std::string("cannot open a socket: ") + std::strerror(errno);
    return false;
  }
  const int one = 1;
  // Without this, a restart soon after a session could fail to bind while old connections on the
  // port are in TIME_WAIT.
  setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // Bound to the loopback address, so connections from other machines do not reach the port.
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 1) != 0) {
    // The message is built before the socket is closed, since closing may change errno.
    error = "cannot listen for the debugger on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(listen_);
    listen_ = -1;
    return false;
  }
  socklen_t len = sizeof a;
  // Port 0 asks the system to choose a free port; reading the address back gives port_ the number
  // actually in use.
  getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  return true;
}

// True whenever a debugger is connected, including one from an earlier call. With waitMs 0 it just
// looks, which lets the run loop call it between slices; a timeout and an error both give false.
bool Server::accept(int waitMs) {
  if (conn_ >= 0) return true;
  if (listen_ < 0) return false;
  pollfd p{listen_, POLLIN, 0};
  if (::poll(&p, 1, waitMs) <= 0) return false;
  conn_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
  if (conn_ < 0) return false;
  const int one = 1;
  // The protocol exchanges many small packets and waits for each answer, so delaying them to merge
  // output would slow each exchange.
  setsockopt(conn_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // One debugger at a time: nobody else is let in while this one is here.
  reader_ = PacketReader();
  // Input and end state from an earlier connection must not reach the new one: half a packet,
  // queued commands or an old interrupt would act on the wrong session.
  incoming_.clear();
  packets_.clear();
  interrupt_ = false;
  noAck_ = false;
  badInARow_ = 0;
  spoken_ = false;
  end_ = End::None;
  return true;
}

// Leaves end_ as it is, so the caller can still read why the connection ended. Setting conn_ to -1
// makes a second call harmless and is what the other methods test.
void Server::close() {
  if (conn_ >= 0) ::close(conn_);
  conn_ = -1;
}

void Server::send(const std::string& payload) {
  if (conn_ < 0) return;
  // The framed text is kept so that a '-' from the debugger can be answered by sending the same
  // bytes again.
  lastSent_ = frame(payload);
  size_t done = 0;
  while (done < lastSent_.size()) {
    // The kernel may take part of the data, so the loop continues from done. MSG_NOSIGNAL turns a
    // vanished peer into an error return where SIGPIPE would end the process.
    const ssize_t n = ::send(conn_, lastSent_.data() + done, lastSent_.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      end_ = End::Gone;
      close();
      return;
    }
    done += static_cast<size_t>(n);
  }
}

// True means that the connection still stands, not that data came: a timeout or an interrupted
// call also gives true. On false after a closed or broken connection, end_ tells which case it
// was.
bool Server::receive(int waitMs) {
  if (conn_ < 0) return false;
  pollfd p{conn_, POLLIN, 0};
  const int ready = ::poll(&p, 1, waitMs);
  if (ready < 0 && errno == EINTR) return true;
  if (ready <= 0) return true;
  char buf[4096];
  const ssize_t n = ::recv(conn_, buf, sizeof buf, 0);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  // A result of 0 is the peer's orderly close and is handled like a failed connection.
  if (n <= 0) {
    end_ = End::Gone;
    close();
    return false;
  }
  if (!spoken_) {
    // A debugger's first byte opens a packet or acknowledges one; anything
    // else (an HTTP request, a terminal) is a client that has come to the
    // wrong port.
    const char first = buf[0];
    if (first != '$' && first != '+' && first != '-' && first != '\x03') {
      // At most 40 bytes, up to the first line end, are quoted in the message. Bytes outside
      // printable ASCII become '?', so the client's data cannot disturb the terminal.
      std::string said(buf, static_cast<size_t>(std::min<ssize_t>(n, 40)));
      said = said.substr(0, said.find_first_of("\r\n"));
      for (char& c : said)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
      const std::string note = "this port speaks the GDB remote protocol: in GDB, target remote :" +
                               std::to_string(port_) + "\n";
      ::send(conn_, note.data(), note.size(), MSG_NOSIGNAL);
      error_ = "a client that does not speak the GDB remote protocol connected to the debugger port (it sent \"" +
               said + "\")";
      end_ = End::ProtocolError;
      close();
      return false;
    }
    spoken_ = true;
  }
  reader_.feed(buf, static_cast<size_t>(n), incoming_);
  process();
  // process may have closed the connection over a protocol error, so the state is looked at again.
  return conn_ >= 0;
}

// Sorts the reader's entries into the packet queue and the interrupt flag. Acknowledgements are
// sent here, on arrival, and not when the packet is handled. A protocol error stops the sorting,
// and the connection is closed after the loop.
void Server::process() {
  for (Incoming& in : incoming_) {
    switch (in.kind) {
      case Incoming::Kind::Packet:
        badInARow_ = 0;
        if (!noAck_) ::send(conn_, "+", 1, MSG_NOSIGNAL);
        packets_.push_back(std::move(in.payload));
        break;
      case Incoming::Kind::Interrupt:
        interrupt_ = true;
        break;
      case Incoming::Kind::Nak:
        if (!lastSent_.empty()) ::send(conn_, lastSent_.data(), lastSent_.size(), MSG_NOSIGNAL);
        break;
      case Incoming::Kind::Ack:
        break;
      case Incoming::Kind::BadChecksum:
        if (!noAck_) ::send(conn_, "-", 1, MSG_NOSIGNAL);
        // A good packet sets the count back to 0, so scattered errors are only answered with '-';
        // the eighth bad one in a row ends the connection.
        if (++badInARow_ >= kMaxBadPackets) {
          error_ = "the debugger connection sends no valid packets (bad checksums)";
          end_ = End::ProtocolError;
        }
        break;
      case Incoming::Kind::TooLong:
        error_ = "the debugger sent a packet longer than " + std::to_string(kMaxPacket) + " bytes";
        end_ = End::ProtocolError;
        break;
    }
    if (end_ == End::ProtocolError) break;
  }
  incoming_.clear();
  if (end_ == End::ProtocolError) close();
}

bool Server::interruptRequested() {
  // Polls without waiting, so a running board is not held up. Packets that arrive in the same read
  // stay queued until the core halts.
  if (conn_ >= 0 && !interrupt_) receive(0);
  const bool r = interrupt_;
  // Clearing the flag makes one Ctrl-C stop the core once.
  interrupt_ = false;
  return r;
}

bool Server::nextPacket(std::string& packet, const std::function<bool()>& keepGoing) {
  for (;;) {
    // Queued packets go out before the connection is tested, in the order they arrived.
    if (!packets_.empty()) {
      packet = std::move(packets_.front());
      packets_.erase(packets_.begin());
      return true;
    }
    if (conn_ < 0) return false;
    // Asked between waits of at most 20 ms, so an interrupted emulator ends soon even when the
    // debugger is silent. Without a callback the wait lasts until a packet comes or the connection
    // ends.
    if (keepGoing && !keepGoing()) {
      end_ = End::Interrupted;
      return false;
    }
    // An interrupt while halted has nothing to stop.
    interrupt_ = false;
    if (!receive(20)) return false;
  }
}

// ---- the run loop ---------------------------------------------------------------

namespace {

// Stops after which the emulation cannot go on. DebugHalt is not among them, as the debugger can
// resume from it.
bool faultStop(StopReason r) {
  return r == StopReason::UnclaimedAccess || r == StopReason::Lockup || r == StopReason::EngineError ||
         r == StopReason::Unmodelled;
}

}  // namespace

// Runs the board until its planned end, an interruption, a kill or a protocol error, with or
// without a debugger attached. After a fault the loop stays halted so that registers and memory
// can still be read; a request to resume, or the debugger leaving, then ends the run. With
// waitAtReset no instruction is run before the first debugger connects.
DebugRunResult runWithDebugger(Emulator& emulator, Server& server, const RunControl& control, bool waitAtReset) {
  DebugRunResult result;
  Session session(emulator);
  bool halted = false;
  bool faulted = false;  // the run cannot go on; the debugger may still look
  const DebugEvent none;
  // The idle callback, if set, replaces the checkpoint while halted; either one returning true
  // ends the wait.
  auto keepGoing = [&] { return control.idle ? !control.idle() : !control.checkpoint(emulator.now()); };
  auto say = [&](const std::string& line) {
    if (control.say) control.say(line);
  };

  auto attach = [&] {
    // restart sets the last stop to "S05", so the fault's stop has to be set after it.
    session.restart();
    halted = true;
    session.setLastStop(faulted ? Session::stopReply(none, kSigSegv) : "S05");
  };
  if (waitAtReset) {
    while (!server.accept(20))
      if (!keepGoing()) {
        result.end = End::Interrupted;
        return result;
      }
    attach();
  }

  auto finish = [&](End end) {
    result.end = end;
    // "X02" and "X0b" report an end by signal 2 or 11, "W00" a normal exit. A kill gets none of
    // them, and the points are dropped before the connection closes.
    if ((end == End::RunEnded || end == End::Interrupted) && server.connected()) {
      // The run's end is the program's exit, as far as the debugger knows.
      server.send(end == End::Interrupted ? "X02" : faultStop(result.stop) ? "X0b" : "W00");
    }
    if (end == End::ProtocolError) result.message = server.error();
    session.dropPoints();
    server.close();
    return result;
  };
  // A debugger that detaches or goes away leaves the board running, as a
  // debug probe does, and the port open for the next one. Its breakpoints
  // and watchpoints go with it.
  auto letGo = [&](const char* how) {
    session.dropPoints();
    server.close();
    halted = false;
    say(std::string("the debugger ") + how + "; the board runs on and the port waits for another");
  };

  for (;;) {
    if (!server.connected()) {
      if (server.end() == End::ProtocolError) return finish(End::ProtocolError);
      // The lost connection is reported once; clearing the end state keeps the next pass from
      // doing it again.
      if (server.end() == End::Gone) {
        letGo("went away");
        server.clearEnd();
      }
      // No debugger yet: one that connects finds the core halted.
      if (server.accept(0)) attach();
    }
    if (halted) {
      std::string packet;
      // False covers three cases, told apart by the end state: the user's interruption, a protocol
      // error, or a debugger that has gone.
      if (!server.nextPacket(packet, keepGoing)) {
        if (server.end() == End::Interrupted) return finish(End::Interrupted);
        if (server.end() == End::ProtocolError) return finish(End::ProtocolError);
        letGo("went away");
        server.clearEnd();
        if (faulted) return finish(End::RunEnded);
        continue;
      }
      std::string reply;
      bool hasReply = false;
      const Resume r = session.handle(packet, reply, hasReply);
      // The reply goes out before the Resume value is acted on, since a kill or detach closes the
      // connection.
      if (hasReply) server.send(reply);
      if (const std::string note = session.takeNote(); !note.empty()) say(note);
      server.setNoAck(session.noAckMode());
      if (r == Resume::Kill) return finish(End::Killed);
      if (r == Resume::Detach) {
        letGo("detached");
        if (faulted) return finish(End::RunEnded);
        continue;
      }
      if (r == Resume::None) continue;
      if (faulted) return finish(End::RunEnded);
      if (r == Resume::Continue) {
        halted = false;
        continue;
      }
      // A single step.
      const sim::Cycles end = control.plannedEnd();
      result.stop = emulator.debugger().step(end);
      // The step's answer is its stop reply, and halted stays true, so the loop goes straight back
      // to reading packets.
      if (result.stop == StopReason::DebugHalt) {
        const std::string stop = Session::stopReply(emulator.debugger().debugEvent(), kSigTrap);
        session.setLastStop(stop);
        server.send(stop);
        continue;
      }
      if (faultStop(result.stop)) {
        faulted = true;
        result.message = emulator.stopMessage(result.stop);
        session.setLastStop(Session::stopReply(none, kSigSegv));
        server.send(Session::stopReply(none, kSigSegv));
        continue;
      }
      // Remaining stop reasons, such as reaching the planned end, finish the run.
      return finish(End::RunEnded);
    }
    // Running: one slice, then a look at the debugger.
    const sim::Cycles end = control.plannedEnd();
    if (emulator.now() >= end) return finish(End::RunEnded);
    if (control.checkpoint(emulator.now())) return finish(End::Interrupted);
    // The slice bounds how long a Ctrl-C or a new connection waits. At cycle 1000 with slice 500
    // and end 1200, the run stops at 1200.
    result.stop = emulator.runUntil(std::min(end, emulator.now() + control.slice));
    std::string stop;
    if (result.stop == StopReason::DebugHalt) {
      stop = Session::stopReply(emulator.debugger().debugEvent(), kSigTrap);
    } else if (faultStop(result.stop)) {
      faulted = true;
      result.message = emulator.stopMessage(result.stop);
      // With nobody attached there is no one to inspect the fault, so the run ends at once with
      // its message.
      if (!server.connected()) return finish(End::RunEnded);
      stop = Session::stopReply(none, kSigSegv);
    } else if (server.interruptRequested()) {
      stop = Session::stopReply(none, kSigInt);
    }
    if (!server.connected()) continue;  // gone: handled at the top; a breakpoint's stop has nobody to tell
    // No text means the slice ended without a halt, a fault or an interrupt, and the next slice
    // follows.
    if (stop.empty()) continue;
    halted = true;
    // Kept as well as sent, so that a later '?' gets the same answer.
    session.setLastStop(stop);
    server.send(stop);
  }
}

}  // namespace emu::gdb
