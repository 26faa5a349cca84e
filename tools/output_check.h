// What a run will write, checked before it starts: a file whose folder does
// not exist or cannot be written, a frames folder that already holds another
// run's frames, a window with no display to open it on. Each gives one line
// (and the runner exits with status 2) at once, not after a long session.
#pragma once

#include <string>
#include <vector>

#include "run_options.h"

namespace tools {

// A file the run will create or replace: its folder exists and can be
// written, and the path is no folder itself.
bool checkOutputFile(const std::string& path, std::string& error);
// The per-frame folder: it can be made (or is there and can be written) and
// holds no frame-NNNNNN.png files, so that one folder never mixes two runs.
bool checkFramesFolder(const std::string& dir, std::string& error);
// Every output path of the options and `moreFiles` (a program's own), and a
// display for --window.
bool checkOutputs(const RunOptions& options, const std::vector<std::string>& moreFiles, std::string& error);

}  // namespace tools
