// What a run will write, checked before it starts: a file whose folder does
// not exist or cannot be written, an output that would overwrite the image
// or an input, two outputs on one file (or both on standard output), a
// frames folder that already holds another run's frames, a window with no
// display to open it on. Each gives one line (and the runner exits with
// status 2) at once, not after a long session.
#pragma once

#include <string>
#include <vector>

#include "run_options.h"

namespace tools {

// A file named by an option ("--png"), or by what it is ("the firmware image").
struct NamedFile {
  std::string option;
  std::string path;  // "-": standard output (an output) or input (an input)
};

// A file the run will create or replace: its folder exists and can be
// written, and the path is no folder itself. A device or a FIFO that can be
// written is taken as it is; "-" is standard output.
bool checkOutputFile(const std::string& path, std::string& error);
// The per-frame folder: it can be made (or is there and can be written) and
// holds no frame-NNNNNN.png files, so that one folder never mixes two runs.
bool checkFramesFolder(const std::string& dir, std::string& error);
// Every output path of the options and `moreOutputs` (a program's own; a
// path "-" also for what writes to standard output, such as a report), none
// of them one of the inputs (--input and `moreInputs`), and a display for
// --window.
bool checkOutputs(const RunOptions& options, const std::vector<NamedFile>& moreOutputs,
                  const std::vector<NamedFile>& moreInputs, std::string& error);

}  // namespace tools
