/*
 * Takes a command line through parsing, checks and the input read, and returns status 2 at the
 * first step that refuses. The option declarations come before the parse, whose setters fill
 * `options`, so the checks and the run see final values. Help and version leave before those
 * checks.
 */
#include "program_main.h"

#include <csignal>
#include <cstdio>

#include "output_check.h"

#ifndef VGATERM_VERSION
#error "the build gives the project's version as VGATERM_VERSION"
#endif

namespace tools {

int fail(const char* program, const std::string& message, int status) {
  std::fprintf(stderr, "%s: %s\n", program, message.c_str());
  return status;
}

int programMain(int argc, char** argv, const Program& program) {
  // A reader that goes away (a closed pipe) is a write error, reported as
  // one line, not a silent death by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  RunOptions options;
  CommandLine line(program.name, program.usage, program.description, std::string(runOptionsNotes()) + program.footer);
  declareRunOptions(line, options);
  if (program.declare) program.declare(line);

  std::string error;
  switch (line.parse(argc, argv, error)) {
    case CommandLine::Result::Help:
      std::fputs(line.help().c_str(), stdout);
      return 0;
    case CommandLine::Result::Version: {
      std::string details;
      // Comes before the printf, so a failure here leaves nothing on standard output.
      if (program.versionDetails && !program.versionDetails(details, error)) return fail(program.name, error, 2);
      std::printf("%s %s\n%s", program.name, VGATERM_VERSION, details.c_str());
      return 0;
    }
    case CommandLine::Result::Error:
      return fail(program.name, error + " (try --help)", 2);
    case CommandLine::Result::Ok:
      break;
  }
  if (!checkRunOptions(options, error) || (program.check && !program.check(error)))
    return fail(program.name, error + " (try --help)", 2);
  // Goes ahead of the input read, so a refused file is reported without first waiting for standard
  // input to end.
  if (!checkOutputs(options, program.outputFiles ? program.outputFiles() : std::vector<NamedFile>{},
                    program.inputFiles ? program.inputFiles() : std::vector<NamedFile>{}, error))
    return fail(program.name, error, 2);

  std::vector<uint8_t> input;
  if (options.hasInput && !readInput(options.input, input, error)) return fail(program.name, error, 2);
  // `run` is called untested, unlike the optional hooks, so every Program must set it.
  return program.run(options, std::move(input));
}

}  // namespace tools
