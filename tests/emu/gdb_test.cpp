// Debugging the emulated board: the packet framing and the answers to bad
// packets, a real GDB session against the firmware image (breakpoint,
// arguments, variables, step, watchpoint, a peripheral register that stands
// still while the core is halted, detach), and how a debugger connection
// can go wrong (a taken port, a peer that goes away, one that sends garbage).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "dbgmcu_model.h"
#include "stm32l432_blocks.h"
#include "emulator.h"
#include "gdb_packets.h"
#include "gdb_server.h"
#include "paths.h"
#include "tool_run.h"

namespace {

using emu::gdb::Incoming;
using Kind = emu::gdb::Incoming::Kind;

std::vector<Incoming> feed(const std::string& bytes) {
  emu::gdb::PacketReader reader;
  std::vector<Incoming> out;
  reader.feed(bytes.data(), bytes.size(), out);
  return out;
}

// "$body#cc" with the checksum of the bytes as given (escapes not applied).
std::string packet(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum += static_cast<uint8_t>(c);
  char cc[4];
  std::snprintf(cc, sizeof cc, "%02x", sum & 0xFF);
  return "$" + body + "#" + cc;
}

TEST(GdbPackets, FramingOfGoodAndBadInput) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Kind> kinds;
    std::string firstPayload;
  };
  const std::string tooLong = "$" + std::string(emu::gdb::kMaxPacket + 1, 'a') + "#00";
  const std::vector<Case> cases = {
      {"a packet", "$g#67", {Kind::Packet}, "g"},
      {"acks and an interrupt around it", "+$?#3f-\x03", {Kind::Ack, Kind::Packet, Kind::Nak, Kind::Interrupt}, ""},
      {"escaped bytes are undone", packet("X0,1:}\x03"), {Kind::Packet}, "X0,1:#"},
      {"a wrong checksum", "$g#00", {Kind::BadChecksum}, ""},
      {"a checksum that is no hex", "$g#zz", {Kind::BadChecksum}, ""},
      {"noise outside packets is ignored", "hello", {}, ""},
      {"a packet cut off by the next", "$m0,4$g#67", {Kind::Packet}, "g"},
      {"a packet over the size limit", tooLong, {Kind::TooLong}, ""},
  };
  for (const Case& c : cases) {
    std::vector<Incoming> got = feed(c.bytes);
    ASSERT_EQ(got.size(), c.kinds.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].kind, c.kinds[i]) << c.what << ", item " << i;
    if (!got.empty() && got[0].kind == Kind::Packet && !c.firstPayload.empty()) {
      EXPECT_EQ(got[0].payload, c.firstPayload) << c.what;
    }
  }
  // What the server sends is read back unchanged, escapes and all.
  const std::string payload = "a#b$c}d*e";
  std::vector<Incoming> back = feed(emu::gdb::frame(payload));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].payload, payload);
}

class GdbSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!emu::loadElf(testpaths::firmwareElf(), image_, error))
      GTEST_FAIL() << error << " (build the board preset first)";
    emulator_ = std::make_unique<emu::Emulator>(image_);
  }
  std::string ask(const std::string& packet) {
    emu::gdb::Session session(*emulator_);
    std::string reply;
    bool hasReply = false;
    EXPECT_EQ(session.handle(packet, reply, hasReply), emu::gdb::Resume::None) << packet;
    EXPECT_TRUE(hasReply) << packet;
    return reply;
  }
  emu::ElfImage image_;
  std::unique_ptr<emu::Emulator> emulator_;
};

TEST_F(GdbSessionTest, MalformedPacketsGetAnErrorReply) {
  struct Case {
    std::string packet, reply;
  };
  const std::vector<Case> cases = {
      {"mzz,4", "E01"},              // an address that is no number
      {"m20000000", "E01"},          // no length
      {"m20000000,4000000", "E01"},  // more than a packet can carry
      {"mfffffffe,4", "E01"},        // past the end of the address space
      {"m30000000,4", "E02"},        // no memory there
      {"M20000000,2:00", "E01"},     // fewer bytes than said
      {"M20000000,1:zz", "E01"},     // data that is no hex
      // Flash is not the debugger's to write (GDB's load), with the reason.
      {"M08000000,1:00", "E.flash cannot be written by the debugger; start vgaterm-emu with the new image instead"},
      {"X20000000,2:a", "E01"},      // binary data shorter than said
      {"g00", "E01"},                // g takes nothing
      {"G0011", "E01"},              // not the whole register file
      {"p99", "E01"},                // no such register
      {"Pf=12", "E01"},              // a value that is not 32 bits
      {"Z0,8000000", "E01"},         // no kind
      {"Z2,8000000,4", "E02"},       // watchpoints cover RAM only
      {"Z9,8000000,2", ""},          // no such kind of point: not supported
      {"qXfer:features:read:other.xml:0,100", "E00"},
      {"qRcmd,zz", "E01"},
      {"vCont?", ""},  // not offered: the debugger uses c and s
      {"jUnknown", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ask(c.packet), c.reply) << c.packet;
}

TEST_F(GdbSessionTest, RegistersMemoryAndTheTargetDescription) {
  // At reset: PC at the reset vector's handler, SP from word 0.
  uint32_t sp = 0, pc = 0;
  ASSERT_TRUE(emulator_->memory().read32(0, sp));
  ASSERT_TRUE(emulator_->memory().read32(4, pc));
  const std::string regs = ask("g");
  ASSERT_EQ(regs.size(), 23u * 8);
  EXPECT_EQ(regs.substr(13 * 8, 8), emu::gdb::wordHex(sp));
  EXPECT_EQ(regs.substr(15 * 8, 8), emu::gdb::wordHex(pc & ~1u));
  EXPECT_EQ(ask("pf"), emu::gdb::wordHex(pc & ~1u));
  // RAM written and read back; the vector table read from flash.
  EXPECT_EQ(ask("M20000100,4:78563412"), "OK");
  EXPECT_EQ(ask("m20000100,4"), "78563412");
  EXPECT_EQ(ask("m8000000,4"), emu::gdb::wordHex(sp));
  // A register through the bus: the DBGMCU identity code.
  EXPECT_EQ(ask("me0042000,4"), emu::gdb::wordHex(sim::DbgmcuModel::kIdcode));
  // The description, read in two parts, names the M-profile features.
  const std::string first = ask("qXfer:features:read:target.xml:0,100");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0], 'm');
  const std::string rest = ask("qXfer:features:read:target.xml:100,1000");
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest[0], 'l');
  const std::string xml = first.substr(1) + rest.substr(1);
  EXPECT_EQ(xml, emu::gdb::Session::targetXml());
  EXPECT_NE(xml.find("org.gnu.gdb.arm.m-profile"), std::string::npos);
  EXPECT_NE(xml.find("org.gnu.gdb.arm.m-system"), std::string::npos);
  for (const char* r : {"\"xpsr\"", "\"msp\"", "\"psp\"", "\"primask\"", "\"basepri\"", "\"faultmask\"", "\"control\""})
    EXPECT_NE(xml.find(r), std::string::npos) << r;
}

// Monitor commands answer in text GDB prints. The resets OpenOCD users type
// restart the chip from its reset vector, with the peripherals as after
// reset, and the board boots again when it runs on.
TEST_F(GdbSessionTest, MonitorCommandsAnswerInTextAndResetTheBoard) {
  auto monitor = [this](const std::string& command) {
    std::vector<uint8_t> text;
    EXPECT_TRUE(emu::gdb::fromHex(ask("qRcmd," + emu::gdb::toHex(command)), text)) << command;
    return std::string(text.begin(), text.end());
  };
  EXPECT_EQ(monitor("info").rfind("emulated time 0.000000 s (0 time-base cycles)", 0), 0u) << monitor("info");
  EXPECT_EQ(monitor("help").rfind("monitor commands: info", 0), 0u);
  EXPECT_EQ(monitor("reset now").rfind("monitor reset now: unknown reset form", 0), 0u);

  // The reset vector, from the image's own vector table in flash.
  std::vector<uint8_t> word;
  ASSERT_TRUE(emu::gdb::fromHex(ask("m8000004,4"), word));
  ASSERT_EQ(word.size(), 4u);
  const uint32_t resetVector = word[0] | word[1] << 8 | word[2] << 16 | static_cast<uint32_t>(word[3]) << 24;
  const uint32_t tim1Cr1 = sim::blocks::kTim1.addr("CR1");
  sim::Cycles t = 0;
  for (const char* reset : {"reset", "reset halt", "reset run"}) {
    SCOPED_TRACE(reset);
    t += sim::kCyclesPerSecond / 2;  // past the video start
    emulator_->runUntil(t);
    uint32_t cr1 = 0;
    ASSERT_TRUE(emulator_->board().bus.read(tim1Cr1, 4, cr1));
    ASSERT_EQ(cr1 & 1u, 1u) << "TIM1 counts before the reset";
    const size_t resetsBefore = emulator_->board().resets().size();
    const std::string answer = monitor(reset);
    EXPECT_EQ(answer.rfind("board reset at ", 0), 0u) << answer;
    EXPECT_EQ(emulator_->cpu().pc(), resetVector & ~1u);
    ASSERT_TRUE(emulator_->board().bus.read(tim1Cr1, 4, cr1));
    EXPECT_EQ(cr1 & 1u, 0u) << "TIM1 stopped, as after reset";
    ASSERT_EQ(emulator_->board().resets().size(), resetsBefore + 1);
    EXPECT_EQ(emulator_->board().resets().back().cause, std::string("debugger"));
    EXPECT_EQ(ask("?"), "S05");
  }
  // Run on: the firmware boots again and its video timer counts.
  emulator_->runUntil(t + sim::kCyclesPerSecond / 2);
  uint32_t cr1 = 0;
  ASSERT_TRUE(emulator_->board().bus.read(tim1Cr1, 4, cr1));
  EXPECT_EQ(cr1 & 1u, 1u) << "TIM1 counts again after the boot";
}

// ---- the tool, from the outside -------------------------------------------------

bool haveGdb() { return std::system("command -v gdb-multiarch >/dev/null 2>&1") == 0; }

// The port the server listens on, from its line on standard error. The
// guard only stops a test that would otherwise hang.
int serverPort(const toolrun::Child& child) {
  const std::regex line("debugger port 127\\.0\\.0\\.1:([0-9]+)");
  for (int i = 0; i < 3000; ++i) {
    std::smatch m;
    const std::string err = child.err();
    if (std::regex_search(err, m, line)) return std::stoi(m[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

int connectTo(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

#define SKIP_UNLESS_EMULATOR()                                                \
  do {                                                                        \
    std::string why_;                                                         \
    if (!toolrun::available(toolrun::emulator(), why_)) GTEST_SKIP() << why_; \
  } while (0)

TEST(GdbTool, DebugSessionWithARealGdb) {
  SKIP_UNLESS_EMULATOR();
  if (!haveGdb()) GTEST_SKIP() << "gdb-multiarch is not installed (scripts/install-deps installs it)";
  toolrun::Workdir dir;
  std::ofstream(dir.file("in.txt")) << "hi";
  toolrun::Child emu(dir, toolrun::emulator(),
                     {"--gdb", "0", "--gdb-wait", "--input", "in.txt", "--png", "out.png", "--report"});
  ASSERT_TRUE(emu.started());
  const int port = serverPort(emu);
  ASSERT_GT(port, 0) << emu.err();
  char apb2fz[16];
  std::snprintf(apb2fz, sizeof apb2fz, "0x%08X", sim::blocks::kDbgmcu.base + 0x10);  // APB2FZR: TIM1's freeze bit
  std::ofstream(dir.file("session.gdb")) << "set pagination off\nset confirm off\n"
                                         << "target remote :" << port << "\n"
                                         << "break processChar\ncontinue\n"
                                         << "print c\nprint tState\n"
                                         << "printf \"PC1 %x\\n\", $pc\nstepi\nprintf \"PC2 %x\\n\", $pc\n"
                                         << "watch tState\ncontinue\ndelete\n"
                                         << "printf \"CNT1 %u\\n\", htim1.Instance->CNT\n"
                                         << "monitor info\nx/8wx 0x20000000\ninfo registers\n"
                                         << "printf \"CNT2 %u\\n\", htim1.Instance->CNT\nmonitor info\n"
                                         << "set var *(unsigned int *)" << apb2fz << " = 0\nmonitor info\n"
                                         << "python\ntry:\n  gdb.execute('load')\nexcept gdb.error as e:\n"
                                         << "  print('LOAD', e)\nend\n"
                                         << "detach\n";
  const std::string cmd = "cd " + toolrun::quote(dir.path()) +
                          " && timeout 300 gdb-multiarch --batch -nx -x session.gdb " +
                          toolrun::quote(testpaths::firmwareElf()) + " </dev/null >gdb.txt 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  const std::string out = toolrun::slurp(dir.file("gdb.txt"));
  EXPECT_NE(out.find("Breakpoint 1, processChar (c=104 'h')"), std::string::npos) << out;
  EXPECT_NE(out.find("$1 = 104 'h'"), std::string::npos) << out;
  EXPECT_NE(out.find("$2 = {x = 0, y = 0}"), std::string::npos) << out;
  std::smatch pc1, pc2;
  ASSERT_TRUE(std::regex_search(out, pc1, std::regex("PC1 ([0-9a-f]+)"))) << out;
  ASSERT_TRUE(std::regex_search(out, pc2, std::regex("PC2 ([0-9a-f]+)"))) << out;
  EXPECT_NE(pc1[1].str(), pc2[1].str()) << "stepi did not move PC";
  EXPECT_NE(out.find("New value = {x = 1, y = 0}"), std::string::npos) << out;
  // The halted board's time stands: the timer's count and the emulated
  // time read the same before and after other debugger work.
  std::smatch c1, c2;
  ASSERT_TRUE(std::regex_search(out, c1, std::regex("CNT1 ([0-9]+)"))) << out;
  ASSERT_TRUE(std::regex_search(out, c2, std::regex("CNT2 ([0-9]+)"))) << out;
  EXPECT_EQ(c1[1].str(), c2[1].str());
  const std::regex timeLine("emulated time [0-9.]+ s \\([0-9]+ time-base cycles\\)");
  std::vector<std::string> times;
  for (std::sregex_iterator it(out.begin(), out.end(), timeLine), end; it != end; ++it) times.push_back(it->str());
  ASSERT_EQ(times.size(), 3u) << out;
  EXPECT_EQ(times[0], times[1]);
  EXPECT_EQ(times[1], times[2]);
  // The firmware set the freeze bits; the debugger cleared TIM1's. The
  // board's time stood all the same.
  EXPECT_NE(out.find("whole board's time stands"), std::string::npos) << out;
  EXPECT_NE(out.find("freeze bits for the chip: TIM1 set, TIM2 set"), std::string::npos) << out;
  EXPECT_NE(out.find("freeze bits for the chip: TIM1 clear, TIM2 set"), std::string::npos) << out;
  // load is refused, with the reason on the emulator's side.
  EXPECT_NE(out.find("LOAD Load failed"), std::string::npos) << out;
  EXPECT_NE(out.find("detached"), std::string::npos) << out;

  // Detached, the board runs on and another debugger can attach; its kill
  // ends the run and the requested files are written.
  std::ofstream(dir.file("again.gdb")) << "set pagination off\nset confirm off\ntarget remote :" << port
                                       << "\nmonitor info\nkill\n";
  const std::string again = "cd " + toolrun::quote(dir.path()) +
                            " && timeout 300 gdb-multiarch --batch -nx -x again.gdb " +
                            toolrun::quote(testpaths::firmwareElf()) + " </dev/null >again.txt 2>&1";
  EXPECT_EQ(std::system(again.c_str()), 0);
  const std::string second = toolrun::slurp(dir.file("again.txt"));
  std::smatch t3;
  ASSERT_TRUE(std::regex_search(second, t3, timeLine)) << second;
  EXPECT_NE(t3.str(), times[2]) << "the board ran between the two debuggers";
  EXPECT_EQ(emu.wait(), 0) << emu.err();
  EXPECT_NE(emu.err().find("the debugger detached; the board runs on"), std::string::npos) << emu.err();
  EXPECT_NE(emu.err().find("load was refused: flash cannot be written by the debugger"), std::string::npos)
      << emu.err();
  EXPECT_TRUE(toolrun::exists(dir.file("out.png")));
}

// Ctrl-C in the debugger halts the running core wherever it is (here with
// the pseudo-terminal as the serial input, so the run keeps the wall
// clock's pace); the backtrace reaches main; kill ends the run.
TEST(GdbTool, CtrlCInTheDebuggerHaltsTheRunningCore) {
  SKIP_UNLESS_EMULATOR();
  if (!haveGdb()) GTEST_SKIP() << "gdb-multiarch is not installed (scripts/install-deps installs it)";
  toolrun::Workdir dir;
  toolrun::Child emu(dir, toolrun::emulator(), {"--gdb", "0", "--pty", "--fb-out", "fb.bin"});
  ASSERT_TRUE(emu.started());
  std::string ptyPath;
  ASSERT_TRUE(emu.readLine(ptyPath)) << emu.err();
  EXPECT_EQ(ptyPath.rfind("/dev/", 0), 0u) << ptyPath;
  const int port = serverPort(emu);
  ASSERT_GT(port, 0) << emu.err();
  std::ofstream(dir.file("int.gdb")) << "set pagination off\nset confirm off\ntarget remote :" << port
                                     << "\necho CONTINUING\\n\ncontinue\nbt\nmonitor info\nkill\n";
  const toolrun::Tool gdb{"gdb", "gdb-multiarch --batch -nx -x int.gdb " + toolrun::quote(testpaths::firmwareElf()), 0};
  toolrun::Child debugger(dir, gdb, {});
  ASSERT_TRUE(debugger.started());
  std::string line, out;
  while (debugger.readLine(line) && line.find("CONTINUING") == std::string::npos) out += line + "\n";
  // Let the continue reach the server before the key is pressed: a signal
  // before it would stop GDB's own command instead.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  debugger.signal(SIGINT);
  while (debugger.readLine(line)) out += line + "\n";
  EXPECT_EQ(debugger.wait(), 0) << out << debugger.err();
  EXPECT_NE(out.find("Program received signal SIGINT"), std::string::npos) << out << debugger.err();
  // ("#3  main () at ..." when the frame below is in line, "#1  0x... in main ()" otherwise)
  EXPECT_NE(out.find(" main () "), std::string::npos) << "the backtrace reaches main: " << out;
  // The monitor command's answer (GDB writes it to its standard error).
  EXPECT_NE((out + debugger.err()).find("emulated time"), std::string::npos) << out << debugger.err();
  EXPECT_EQ(emu.wait(), 0) << emu.err();
  EXPECT_TRUE(toolrun::exists(dir.file("fb.bin"))) << "a run ended by the debugger writes its files";
}

// Resident memory of a process in kB, from /proc (0 where there is none).
long residentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// One server, fifty debuggers one after the other: each attaches, sets a
// read watchpoint, continues, interrupts and detaches. Every session ends
// as GDB expects, none hangs, the board runs on between them, and the
// watchpoints do not make the emulator grow.
TEST(GdbTool, FiftySessionsAgainstOneServer) {
  SKIP_UNLESS_EMULATOR();
  if (!haveGdb()) GTEST_SKIP() << "gdb-multiarch is not installed (scripts/install-deps installs it)";
  toolrun::Workdir dir;
  toolrun::Child emu(dir, toolrun::emulator(), {"--gdb", "0", "--fb-out", "fb.bin"});
  const int port = serverPort(emu);
  ASSERT_GT(port, 0) << emu.err();
  // GDB has no command to interrupt its own continue from a script: a timer
  // posts one to its event loop, which runs while it waits for the stop.
  std::ofstream(dir.file("session.gdb"))
      << "set pagination off\nset confirm off\ntarget remote :" << port << "\nrwatch tState\n"
      << "python\nimport gdb, threading\n"
      << "threading.Timer(0.05, lambda: gdb.post_event(lambda: gdb.execute('interrupt'))).start()\nend\n"
      << "continue\ndelete\nmonitor info\ndetach\n";
  const std::string cmd = "cd " + toolrun::quote(dir.path()) + " && timeout 60 gdb-multiarch --batch -nx -x session.gdb " +
                          toolrun::quote(testpaths::firmwareElf()) + " </dev/null >gdb.txt 2>&1";
  const std::regex timeLine("emulated time ([0-9.]+) s");
  double lastTime = -1;
  long mostKb = 0;
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE("session " + std::to_string(i + 1));
    ASSERT_EQ(std::system(cmd.c_str()), 0) << toolrun::slurp(dir.file("gdb.txt"));
    const std::string out = toolrun::slurp(dir.file("gdb.txt"));
    ASSERT_NE(out.find("Hardware read watchpoint 1: tState"), std::string::npos) << out;
    ASSERT_NE(out.find("Program received signal SIGINT"), std::string::npos) << out;
    ASSERT_NE(out.find("detached"), std::string::npos) << out;
    ASSERT_EQ(out.find("Invalid remote reply"), std::string::npos) << out;
    ASSERT_EQ(out.find("Ignoring packet error"), std::string::npos) << out;
    std::smatch t;
    ASSERT_TRUE(std::regex_search(out, t, timeLine)) << out;
    EXPECT_GT(std::stod(t[1]), lastTime) << "the board ran on between the sessions";
    lastTime = std::stod(t[1]);
    mostKb = std::max(mostKb, residentKb(emu.pid()));
  }
  // A plain run takes some 30 MB; clearing the engine's whole code buffer
  // at each watchpoint once made it a gigabyte.
  EXPECT_LT(mostKb, 200 * 1024) << "kB resident";
  emu.signal(SIGTERM);
  emu.wait();
  EXPECT_TRUE(toolrun::exists(dir.file("fb.bin")));
}

// What can go wrong with the connection: one line on standard error and a
// clear status each, never a hang.
TEST(GdbTool, ConnectionTroubles) {
  SKIP_UNLESS_EMULATOR();
  // A port that is taken.
  const int taken = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(taken, 1), 0);
  socklen_t len = sizeof a;
  getsockname(taken, reinterpret_cast<sockaddr*>(&a), &len);
  const int takenPort = ntohs(a.sin_port);

  struct Case {
    const char* what;
    std::string send;  // what the peer sends before it closes
    int status;
    const char* message;
    const char* told;  // what the peer is told, or ""
  };
  const std::vector<Case> cases = {
      // The board runs on to its end (here --seconds).
      {"a peer that goes away", "+$?#3f", 0, "the debugger went away; the board runs on", ""},
      {"a peer that sends bad packets", "$g#00$g#00$g#00$g#00$g#00$g#00$g#00$g#00$g#00", 2, "no valid packets", ""},
      {"a client that is no debugger", "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n", 2,
       "does not speak the GDB remote protocol connected to the debugger port (it sent \"GET / HTTP/1.1\")",
       "this port speaks the GDB remote protocol: in GDB, target remote :"},
  };
  for (const Case& c : cases) {
    toolrun::Workdir dir;
    toolrun::Child emu(dir, toolrun::emulator(), {"--gdb", "0", "--gdb-wait", "--seconds", "0.2", "--fb-out", "fb.bin"});
    const int port = serverPort(emu);
    ASSERT_GT(port, 0) << c.what << ": " << emu.err();
    const int fd = connectTo(port);
    ASSERT_GE(fd, 0) << c.what;
    ASSERT_EQ(send(fd, c.send.data(), c.send.size(), 0), static_cast<ssize_t>(c.send.size()));
    // Wait for the server's answer before going away; a server that gives
    // up on the peer closes the connection.
    char buf[256];
    ssize_t n;
    std::string heard;
    while ((n = recv(fd, buf, sizeof buf, 0)) > 0) {
      heard.append(buf, static_cast<size_t>(n));
      if (c.status == 0) break;
    }
    close(fd);
    EXPECT_EQ(emu.wait(), c.status) << c.what << ": " << emu.err();
    EXPECT_NE(emu.err().find(c.message), std::string::npos) << c.what << ": " << emu.err();
    EXPECT_NE(heard.find(c.told), std::string::npos) << c.what << ": " << heard;
    EXPECT_TRUE(toolrun::exists(dir.file("fb.bin"))) << c.what;
  }

  // Refused before the run: a taken port, a port that is none, a wait
  // with nothing to wait for.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"--gdb " + std::to_string(takenPort), "cannot listen for the debugger"},
      {"--gdb 70000", "bad port for --gdb"},
      {"--gdb-wait", "--gdb-wait needs --gdb"},
  };
  for (const auto& [args, message] : refused) {
    toolrun::Workdir dir;
    const toolrun::Result r = dir.run(toolrun::emulator(), args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find(message), std::string::npos) << args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
  }
  close(taken);
}

}  // namespace
