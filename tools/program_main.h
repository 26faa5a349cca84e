// The one path of both runners from the command line to the exit status:
// the options both take and the program's own, declared on one command
// line; --help and --version; a refused argument as one line on standard
// error with status 2; the USB serial input read up front; then the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "command_line.h"
#include "output_check.h"
#include "run_options.h"

namespace tools {

struct Program {
  const char* name = "";         // "vgaterm-sim": the help page and every message start with it
  const char* usage = "";        // what follows the name on the help page's first line
  const char* description = "";  // one line under it
  const char* footer = "";       // after the options: exit statuses and the like
  // The program's own options, declared beside the shared ones.
  std::function<void(CommandLine&)> declare;
  // After parsing: what the program's own options cannot mean together.
  std::function<bool(std::string& error)> check;
  // Lines that --version prints after the program's own version; false,
  // with `error`, when what they describe cannot be read.
  std::function<bool(std::string& lines, std::string& error)> versionDetails;
  // The program's own output files (and "-" for what it writes to standard
  // output) and input files, checked before the run with the others.
  std::function<std::vector<NamedFile>()> outputFiles;
  std::function<std::vector<NamedFile>()> inputFiles;
  // The run, with the bytes of --input; returns the exit status.
  std::function<int(const RunOptions&, std::vector<uint8_t> input)> run;
};

int programMain(int argc, char** argv, const Program& program);

// "PROGRAM: message" on standard error; returns `status`.
int fail(const char* program, const std::string& message, int status);

}  // namespace tools
