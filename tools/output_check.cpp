/*
 * Examines the paths a run is going to write and refuses the run with a one-line reason at the
 * first problem. checkOutputs() gathers outputs and inputs into two lists, checks each output by
 * itself, then against the outputs before it and against the inputs, and finally looks at standard
 * input, the frames folder and the window. The checks only query the file system; they create and
 * change nothing.
 */
#include "output_check.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "live_window.h"
#include "output_file.h"

namespace tools {

namespace {

using sim::folderOf;

// stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
// examined does not.
bool isFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A folder that exists and in which files can be made.
bool usableFolder(const std::string& what, const std::string& folder, std::string& error) {
  // The tests go from missing to wrong kind to no permission, so that the message names the actual
  // cause.
  if (!exists(folder)) {
    error = what + ": folder '" + folder + "' does not exist";
    return false;
  }
  if (!isFolder(folder)) {
    error = what + ": '" + folder + "' is not a folder";
    return false;
  }
  // Making a file in a folder needs both write and search permission on it.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    error = what + ": folder '" + folder + "' cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

bool isFrameFile(const char* name) {
  // frame-NNNNNN.png, as sim::FrameDumper names them.
  const size_t n = std::strlen(name);
  // The length is tested first, which keeps name + 12 inside the string: 6 characters of "frame-",
  // 6 digits and 4 of ".png" make 16, as in frame-000123.png.
  if (n != 16 || std::strncmp(name, "frame-", 6) != 0 || std::strcmp(name + 12, ".png") != 0) return false;
  for (size_t i = 6; i < 12; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

}  // namespace

bool checkOutputFile(const std::string& path, std::string& error) {
  if (path == "-") return true;
  const std::string what = "cannot write '" + path + "'";
  if (isFolder(path)) {
    error = what + ": it is a folder";
    return false;
  }
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // A device or a FIFO is written in place: only its own permission counts.
    if (access(path.c_str(), W_OK) == 0) return true;
    error = what + ": " + std::strerror(errno);
    return false;
  }
  // A symbolic link's target is written: its folder must take the new file.
  char* real = realpath(path.c_str(), nullptr);
  // realpath gives null for a file that does not exist yet; the folder is then taken from the path
  // as written.
  const std::string folder = folderOf(real ? std::string(real) : path);
  std::free(real);
  if (!usableFolder(what, folder, error)) return false;
  // An existing file must be writable itself, besides its folder.
  if (exists(path) && access(path.c_str(), W_OK) != 0) {
    error = what + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool checkFramesFolder(const std::string& dir, std::string& error) {
  const std::string what = "cannot write frames to '" + dir + "'";
  if (!exists(dir)) {
    // The folder and any missing ones above it are made: the nearest one
    // that is there must take them.
    std::string above = folderOf(dir);
    while (!exists(above) && above != "." && above != "/") above = folderOf(above);
    // With only 'out' present, 'out/a/b' climbs to 'out', and that folder is the one tested. The
    // climb ends at "." or "/" at the latest.
    return usableFolder(what, above, error);
  }
  if (!usableFolder(what, dir, error)) return false;
  DIR* d = opendir(dir.c_str());
  if (!d) return true;
  std::string found;
  while (dirent* e = readdir(d)) {
    if (isFrameFile(e->d_name)) {
      // The name is copied because the directory entry is not valid after closedir.
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  if (!found.empty()) {
    error = what + ": it already holds frames of another run (" + found + "); empty it or name another folder";
    return false;
  }
  return true;
}

bool checkOutputs(const RunOptions& o, const std::vector<NamedFile>& moreOutputs,
                  const std::vector<NamedFile>& moreInputs, std::string& error) {
  std::vector<NamedFile> outputs;
  const std::pair<const char*, const std::string*> own[] = {
      {"--png", &o.png}, {"--fb-out", &o.fbOut}, {"--vcd", &o.vcd}, {"--screenshot", &o.screenshot},
      {"--text-out", &o.textOut}};
  // An empty path means that the option was not given.
  for (const auto& [option, path] : own)
    if (!path->empty()) outputs.push_back({option, *path});
  // The pty's path and the report go to standard output, so they are listed as "-" and clash with,
  // for instance, "--png -".
  if (o.pty) outputs.push_back({"--pty (its path)", "-"});
  if (!o.reportJson.empty()) outputs.push_back({"--report-json", o.reportJson});
  if (o.report) outputs.push_back({"--report", "-"});
  outputs.insert(outputs.end(), moreOutputs.begin(), moreOutputs.end());
  std::vector<NamedFile> inputs = moreInputs;
  if (!o.cmosInput.empty()) inputs.insert(inputs.begin(), {"--cmos-input", o.cmosInput});
  // Inserted at the front after --cmos-input, so --input comes first in the list and is named
  // first in a clash between the two.
  if (o.hasInput) inputs.insert(inputs.begin(), {"--input", o.input});

  for (size_t i = 0; i < outputs.size(); ++i) {
    const NamedFile& out = outputs[i];
    if (!checkOutputFile(out.path, error)) return false;
    // /dev/null and the like take any number of outputs.
    struct stat st;
    // "-" is kept away from stat, which would look for a file of that name.
    if (out.path != "-" && stat(out.path.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) continue;
    const std::string id = sim::fileIdentity(out.path);
    // Comparing only with earlier outputs meets each pair once and names the two options in list
    // order.
    for (size_t j = 0; j < i; ++j) {
      if (sim::fileIdentity(outputs[j].path) != id) continue;
      error = out.path == "-" ? outputs[j].option + " and " + out.option + " both write to standard output"
                              : outputs[j].option + " and " + out.option + " name the same file '" + out.path + "'";
      return false;
    }
    // On the input side "-" is standard input, a different stream, so standard output cannot
    // overwrite an input.
    if (out.path == "-") continue;
    for (const NamedFile& in : inputs) {
      if (in.path == "-" || sim::fileIdentity(in.path) != id) continue;
      // An input known by its option reads "would overwrite the input of --input"; one known by a
      // description, such as "the firmware image", is named directly.
      error = out.option + " '" + out.path + "' would overwrite " +
              (in.option.rfind("--", 0) == 0 ? "the input of " : "") + in.option;
      return false;
    }
  }
  // Two inputs may share a file, but standard input can be consumed only once, so "--input -
  // --cmos-input -" is refused.
  for (size_t i = 0; i < inputs.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (inputs[i].path == "-" && inputs[j].path == "-") {
        error = inputs[j].option + " and " + inputs[i].option + " cannot both read standard input";
        return false;
      }
  if (!o.framesDir.empty() && !checkFramesFolder(o.framesDir, error)) return false;
  // A window needs somewhere to be shown: otherwise SDL would run an
  // invisible one.
  if (o.window && !LiveWindow::canShow(error)) return false;
  return true;
}

}  // namespace tools
