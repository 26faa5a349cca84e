/*
 * Turns option texts into RunOptions values, rejects combinations that conflict, reads the serial
 * input into memory and computes when a run without a set duration ends. The parse functions share
 * one contract: the result is stored only after all tests pass, and otherwise `error` gets the
 * message and the old value stays. The setters declared here call them during the parse. Rules
 * that join two options wait for checkRunOptions, once everything is parsed.
 */
#include "run_options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command_line.h"
#include "firmware_interface.h"

namespace tools {

bool parseSeconds(const std::string& text, double& seconds, std::string& error) {
  // strtod sets errno on a range error but does not clear it on success, so a stale ERANGE would
  // refuse a good number.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // For "5s" `end` stops at the 's' and the text is refused. Empty text needs its own test,
  // because `end` then equals the end of the string. strtod also accepts "inf" and "nan" without
  // ERANGE, which isfinite catches.
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) {
    error = "bad number of seconds: '" + text + "'";
    return false;
  }
  if (v < 0) {
    error = "negative number of seconds: '" + text + "'";
    return false;
  }
  // At 50.4 million cycles per second this limit is 5.04e14 cycles, which a double still holds
  // exactly and llround can return.
  if (v > 1e7) {
    error = "number of seconds too large: '" + text + "' (at most 10000000)";
    return false;
  }
  seconds = v;
  return true;
}

// Rounds to the nearest cycle instead of cutting off: 0.00000001 s is 0.504 of a cycle and becomes
// 1. The argument is expected to have passed parseSeconds, whose limit keeps the product in range.
sim::Cycles secondsToCycles(double seconds) {
  return static_cast<sim::Cycles>(std::llround(seconds * static_cast<double>(sim::kCyclesPerSecond)));
}

bool parseVcdFrames(const std::string& text, unsigned& frames, std::string& error) {
  // The tests run left to right, so atol sees at most six digits and cannot overflow. The length
  // counts leading zeros: "000001" is 1, but "0000001" is refused.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos ||
      std::atol(text.c_str()) < 1 || std::atol(text.c_str()) > static_cast<long>(kMaxVcdFrames)) {
    error = "bad number of waveform frames: '" + text + "' (1.." + std::to_string(kMaxVcdFrames) + ")";
    return false;
  }
  frames = static_cast<unsigned>(std::atol(text.c_str()));
  return true;
}

bool parseHPosition(const std::string& text, int& hPosition, std::string& error) {
  if (text == "auto") {
    // -1 lies outside the numeric range, and the digit test below refuses a typed "-1", so only
    // "auto" gives it.
    hPosition = -1;
    return true;
  }
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos ||
      std::atoi(text.c_str()) > 799) {
    error = "bad horizontal position: '" + text + "' (auto or 0..799)";
    return false;
  }
  hPosition = std::atoi(text.c_str());
  return true;
}

bool parseTickStart(const std::string& text, uint32_t& tick, std::string& error) {
  // Digits only: strtoul would take a sign, spaces or a hex prefix.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos ||
      std::strtoull(text.c_str(), nullptr, 10) > UINT32_MAX) {
    error = "bad tick start: '" + text + "' (a whole number 0..4294967295)";
    return false;
  }
  tick = static_cast<uint32_t>(std::strtoull(text.c_str(), nullptr, 10));
  return true;
}

// The lambdas keep a reference to `o`, so it must outlive the parse that calls them.
void declareRunOptions(CommandLine& line, RunOptions& o) {
  line.option("--input", "FILE|-",
              "bytes to type into the USB serial port (USART2) at 115200 baud;\n'-' reads standard input",
              [&o](const std::string& v, std::string& error) {
                // Refused here because `hasInput` would otherwise be set with no name to open.
                if (v.empty()) {
                  error = "empty input file name";
                  return false;
                }
                o.input = v;
                o.hasInput = true;
                return true;
              });
  line.option("--seconds", "S",
              "simulated time to run, from reset (default: until the input has\nbeen received, then one more "
              "second; with no input, 1 second)",
              [&o](const std::string& v, std::string& error) {
                // The assignment after && runs only when the parse succeeded, and its value is the
                // true the setter returns. The flag is needed because 0 is a valid duration and
                // cannot stand for "not given".
                return parseSeconds(v, o.seconds, error) && (o.hasSeconds = true);
              });
  line.file("--png", "OUT.png", "write the monitor's last complete frame as a grey PNG", o.png);
  line.file("--fb-out", "OUT.bin",
            "write the firmware's framebuffer (" + std::to_string(firmware::kFramebufferRows) + " rows of " +
                std::to_string(firmware::kFramebufferRowBytes) +
                " bytes; for an\nimage without symbols, the one the monitor's last frame carried)",
            o.fbOut);
  line.option("--h-position", "auto|N",
              "horizontal position of the monitor: the pixel clock after the\nHSYNC edge shown in column 0 (auto: "
              "lock to the first picture)",
              [&o](const std::string& v, std::string& error) { return parseHPosition(v, o.hPosition, error); });
  line.flag("--pty",
            "take the serial input from a new pseudo-terminal: its path is\nthe first line of the output; open it "
            "with picocom, screen or\na shell redirection. Runs in real time until Ctrl-C",
            o.pty);
  line.flag("--window",
            "show the monitor live in a window, in real time; closing the\nwindow ends the run (without --seconds, "
            "the run lasts until then)",
            o.window);
  line.file("--screenshot", "OUT.png", "with --window: save what the window shows at the end", o.screenshot);
  line.file("--vcd", "OUT.vcd",
            "write the HSYNC, VSYNC, pixel (MOSI) and SPI clock wires as a\nwaveform (GTKWave, PulseView); the run "
            "lasts until it is complete",
            o.vcd);
  line.option("--vcd-frames", "N", "frames in the waveform, from a VSYNC falling edge (default 1)",
              [&o](const std::string& v, std::string& error) {
                // An explicit "1" looks like the default, so this flag is what lets
                // checkRunOptions notice --vcd-frames without --vcd.
                return parseVcdFrames(v, o.vcdFrames, error) && (o.hasVcdFrames = true);
              });
  line.file("--frames", "DIR", "write every completed frame as DIR/frame-000001.png, ...", o.framesDir);
  line.file("--text-out", "OUT.txt",
            "write the screen as text: " + std::to_string(firmware::kScreenRows) + " lines of " +
                std::to_string(firmware::kScreenCols) +
                " characters in UTF-8,\neach cell read back from its glyph (space: empty, U+FFFD: no glyph)",
            o.textOut);
  line.option("--cmos-input", "FILE|-", "bytes for the logic-level serial port (USART1) at 115200 baud",
              [&o](const std::string& v, std::string& error) {
                // An empty `cmosInput` means no input, so an empty name would otherwise be taken
                // silently as the option not being given.
                if (v.empty()) {
                  error = "empty file name for --cmos-input";
                  return false;
                }
                o.cmosInput = v;
                return true;
              });
  line.wholeNumber("--host-baud", "RATE",
                   "the bit rate the host really sends at (default 115200); the\nboard receives with its own divisor",
                   1200, 1000000, o.hostBaud);
  line.flag("--report",
            "print the run's figures: the serial byte counts (the port's own\nand, in vgaterm-emu, the ring's), and "
            "in vgaterm-emu the cycles\nper handler, the line event to pixel delay, the thread's share\nand load "
            "of the blanking",
            o.report);
  line.file("--report-json", "OUT.json", "write the same figures as one JSON object", o.reportJson);
  line.option("--host-start", "S",
              "when the host starts sending, in simulated seconds from reset\n(0: a host already sending at "
              "power-on), whether or not the board\nlistens yet; bytes sent before its receiver is ready are lost "
              "(default: the\nhost starts once the receiver is ready)",
              [&o](const std::string& v, std::string& error) {
                // A start of 0 is a real choice, different from waiting for the receiver, so the
                // flag records that the option was given.
                return parseSeconds(v, o.hostStart, error) && (o.hasHostStart = true);
              });
  line.option("--tick-start", "N",
              "test option: the value of the firmware's millisecond tick (uwTick)\nwhen the platform starts it, "
              "0..4294967295 (default 0)",
              [&o](const std::string& v, std::string& error) {
                return parseTickStart(v, o.tickStart, error) && (o.hasTickStart = true);
              });
}

// Works on the finished options, so their order on the command line does not matter. Only the
// first conflict found is reported.
bool checkRunOptions(const RunOptions& o, std::string& error) {
  // --window with --input is allowed: the session then leaves the window's keys out of the serial
  // port. --pty with --window is allowed too, and both feed the port.
  if (o.pty && o.hasInput) {
    error = "--pty and --input cannot be used together: the pseudo-terminal is the input";
    return false;
  }
  if (!o.screenshot.empty() && !o.window) {
    error = "--screenshot needs --window";
    return false;
  }
  if (o.hasVcdFrames && o.vcd.empty()) {
    error = "--vcd-frames needs --vcd";
    return false;
  }
  return true;
}

const char* runOptionsNotes() {
  return "An output named '-' is standard output; a device or FIFO is written in place, a\n"
         "symbolic link's target is written, a regular file is replaced only once complete.\n"
         "Ctrl-C (SIGINT) or SIGTERM ends any run early; the requested files are written.\n";
}

// Blocks until end of file. An empty file succeeds with no bytes; a read error part-way returns
// false and leaves the bytes read so far in `bytes`.
bool readInput(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  const bool useStdin = path == "-";
  // read(2), not stdio: on a terminal one Ctrl-D at the start of a line is
  // the end, as for cat.
  const int fd = useStdin ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  bytes.clear();
  uint8_t buf[65536];
  ssize_t n;
  // Zero is the end of the input, while a short read, usual on pipes and terminals, just goes
  // round again. Negative results enter the loop to be sorted out there.
  while ((n = read(fd, buf, sizeof buf)) != 0) {
    // A signal that interrupts the read before any data arrives is not a failure, so the read is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is built before close, which may change errno. Standard input was not opened
      // here and is left open.
      error = "cannot read " + (useStdin ? std::string("standard input") : path) + ": " + std::strerror(errno);
      if (!useStdin) close(fd);
      return false;
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
  if (!useStdin) close(fd);
  return true;
}

// RunSession::baseEnd adds this to the time of the last byte. Without a source that time is 0, so
// the same sum gives the run with no input its length.
sim::Cycles idleTailCycles() { return sim::kCyclesPerSecond; }

// For 1000 bytes of 4375 cycles each (ten bits at 115200 baud) this gives 8750000 + 504000000
// cycles, about 10.17 s. With no USB source, baseEnd passes zeros and gets the ten seconds alone.
// The result also cuts off an input that is still arriving by then.
sim::Cycles inputRunCap(size_t bytes, sim::Cycles frameCycles) {
  // Twice the line time of the input plus ten seconds: far beyond any
  // receiver start-up, short of an endless run.
  return 2 * static_cast<sim::Cycles>(bytes) * frameCycles + 10 * sim::kCyclesPerSecond;
}

}  // namespace tools
