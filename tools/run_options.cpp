#include "run_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tools {

namespace {

// The value of an option: the text after '=' or the next argument.
bool takeValue(int argc, char** argv, int& i, const std::string& name, const char* inlineValue, std::string& value,
               std::string& error) {
  if (inlineValue) {
    value = inlineValue;
    return true;
  }
  if (i + 1 >= argc) {
    error = "option " + name + " needs a value";
    return false;
  }
  value = argv[++i];
  return true;
}

}  // namespace

const char* commonUsage() {
  return "  --input FILE|-      bytes to type into the USB serial port (USART2) at 115200 baud;\n"
         "                      '-' reads standard input\n"
         "  --seconds S         simulated time to run, from reset (default: until the input has\n"
         "                      been received, then one more second; with no input, 1 second)\n"
         "  --png OUT.png       write the monitor's last complete frame as a grey PNG\n"
         "  --fb-out OUT.bin    write the firmware's framebuffer (480 rows of 79 bytes)\n"
         "  --h-position auto|N horizontal position of the monitor: the pixel clock after the\n"
         "                      HSYNC edge shown in column 0 (auto: lock to the first picture)\n"
         "  --pty               take the serial input from a new pseudo-terminal: its path is\n"
         "                      the first line of the output; open it with picocom, screen or\n"
         "                      a shell redirection. Runs in real time until Ctrl-C\n"
         "  --window            show the monitor live in a window, in real time; closing the\n"
         "                      window ends the run (without --seconds, the run lasts until then)\n"
         "  --screenshot OUT.png  with --window: save what the window shows at the end\n"
         "  --vcd OUT.vcd       write the HSYNC, VSYNC, pixel (MOSI) and SPI clock wires as a\n"
         "                      waveform (GTKWave, PulseView); the run lasts until it is complete\n"
         "  --vcd-frames N      frames in the waveform, from a VSYNC falling edge (default 1)\n"
         "  --frames DIR        write every completed frame as DIR/frame-000001.png, ...\n"
         "  Ctrl-C (SIGINT) or SIGTERM ends any run early; the requested files are written\n"
         "  --tick-start N      test option: the value of the firmware's millisecond tick (uwTick)\n"
         "                      when the platform starts it, 0..4294967295 (default 0)\n"
         "  --help              show this help\n";
}

bool parseSeconds(const std::string& text, double& seconds, std::string& error) {
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) {
    error = "bad number of seconds: '" + text + "'";
    return false;
  }
  if (v < 0) {
    error = "negative number of seconds: '" + text + "'";
    return false;
  }
  if (v > 1e7) {
    error = "number of seconds too large: '" + text + "'";
    return false;
  }
  seconds = v;
  return true;
}

sim::Cycles secondsToCycles(double seconds) {
  return static_cast<sim::Cycles>(std::llround(seconds * static_cast<double>(sim::kCyclesPerSecond)));
}

bool parseVcdFrames(const std::string& text, unsigned& frames, std::string& error) {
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

ParseResult parseRunOptions(int argc, char** argv, RunOptions& o, std::string& error, const ExtraArgs& extra) {
  bool vcdFramesGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const char* inlineValue = nullptr;
    std::string name = arg;
    const size_t eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      inlineValue = argv[i] + eq + 1;
    }
    std::string value;
    if (name == "--help" || name == "-h") {
      return ParseResult::Help;
    } else if (name == "--input") {
      if (!takeValue(argc, argv, i, name, inlineValue, value, error)) return ParseResult::Error;
      if (value.empty()) {
        error = "empty input file name";
        return ParseResult::Error;
      }
      o.hasInput = true;
      o.input = value;
    } else if (name == "--seconds") {
      if (!takeValue(argc, argv, i, name, inlineValue, value, error)) return ParseResult::Error;
      if (!parseSeconds(value, o.seconds, error)) return ParseResult::Error;
      o.hasSeconds = true;
    } else if (name == "--png" || name == "--fb-out") {
      if (!takeValue(argc, argv, i, name, inlineValue, value, error)) return ParseResult::Error;
      if (value.empty()) {
        error = "empty file name for " + name;
        return ParseResult::Error;
      }
      (name == "--png" ? o.png : o.fbOut) = value;
    } else if (name == "--h-position") {
      if (!takeValue(argc, argv, i, name, inlineValue, value, error)) return ParseResult::Error;
      if (!parseHPosition(value, o.hPosition, error)) return ParseResult::Error;
    } else if (name == "--pty" || name == "--window") {
      if (inlineValue) {
        error = "option " + name + " takes no value";
        return ParseResult::Error;
      }
      (name == "--pty" ? o.pty : o.window) = true;
    } else if (name == "--screenshot" || name == "--vcd" || name == "--frames") {
      if (!takeValue(argc, argv, i, name, inlineValue, value, error)) return ParseResult::Error;
      if (value.empty()) {
        error = "empty file name for " + name;
        return ParseResult::Error;
      }
      (name == "--screenshot" ? o.screenshot : name == "--vcd" ? o.vcd : o.framesDir) = value;
    } else if (name == "--vcd-frames") {
      if (!takeValue(argc, argv, i, name, inlineValue, value, error)) return ParseResult::Error;
      if (!parseVcdFrames(value, o.vcdFrames, error)) return ParseResult::Error;
      vcdFramesGiven = true;
    } else if (name == "--tick-start") {
      if (!takeValue(argc, argv, i, name, inlineValue, value, error)) return ParseResult::Error;
      if (!parseTickStart(value, o.tickStart, error)) return ParseResult::Error;
      o.hasTickStart = true;
    } else {
      const int used = extra ? extra(argc, argv, i, error) : 0;
      if (used < 0) return ParseResult::Error;
      if (used == 0) {
        error = (arg.rfind("-", 0) == 0 && arg != "-") ? "unknown option '" + arg + "'" : "unexpected argument '" + arg + "'";
        return ParseResult::Error;
      }
      i += used - 1;
    }
  }
  // Combinations that cannot mean what they say.
  if (o.pty && o.hasInput) {
    error = "--pty and --input cannot be used together: the pseudo-terminal is the input";
    return ParseResult::Error;
  }
  if (!o.screenshot.empty() && !o.window) {
    error = "--screenshot needs --window";
    return ParseResult::Error;
  }
  if (vcdFramesGiven && o.vcd.empty()) {
    error = "--vcd-frames needs --vcd";
    return ParseResult::Error;
  }
  return ParseResult::Ok;
}

bool readInput(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  const bool useStdin = path == "-";
  FILE* f = useStdin ? stdin : std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  bytes.clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  const bool failed = std::ferror(f) != 0;
  const int savedErrno = errno;
  if (!useStdin) std::fclose(f);
  if (failed) {
    error = "cannot read " + (useStdin ? std::string("standard input") : path) + ": " + std::strerror(savedErrno);
    return false;
  }
  return true;
}

sim::Cycles idleTailCycles() { return sim::kCyclesPerSecond; }

sim::Cycles inputRunCap(size_t bytes, sim::Cycles frameCycles) {
  // Twice the line time of the input plus ten seconds: far beyond any
  // receiver start-up, short of an endless run.
  return 2 * static_cast<sim::Cycles>(bytes) * frameCycles + 10 * sim::kCyclesPerSecond;
}

}  // namespace tools
