#include "output_check.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace tools {

namespace {

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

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
  if (!exists(folder)) {
    error = what + ": folder '" + folder + "' does not exist";
    return false;
  }
  if (!isFolder(folder)) {
    error = what + ": '" + folder + "' is not a folder";
    return false;
  }
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    error = what + ": folder '" + folder + "' cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

bool isFrameFile(const char* name) {
  // frame-NNNNNN.png, as sim::FrameDumper names them.
  const size_t n = std::strlen(name);
  if (n != 16 || std::strncmp(name, "frame-", 6) != 0 || std::strcmp(name + 12, ".png") != 0) return false;
  for (size_t i = 6; i < 12; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

}  // namespace

bool checkOutputFile(const std::string& path, std::string& error) {
  const std::string what = "cannot write '" + path + "'";
  if (isFolder(path)) {
    error = what + ": it is a folder";
    return false;
  }
  if (!usableFolder(what, folderOf(path), error)) return false;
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
    return usableFolder(what, above, error);
  }
  if (!usableFolder(what, dir, error)) return false;
  DIR* d = opendir(dir.c_str());
  if (!d) return true;
  std::string found;
  while (dirent* e = readdir(d)) {
    if (isFrameFile(e->d_name)) {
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

bool checkOutputs(const RunOptions& o, const std::vector<std::string>& moreFiles, std::string& error) {
  std::vector<std::string> files = moreFiles;
  for (const std::string* f : {&o.png, &o.fbOut, &o.vcd, &o.screenshot, &o.textOut})
    if (!f->empty()) files.push_back(*f);
  for (const std::string& f : files)
    if (!checkOutputFile(f, error)) return false;
  if (!o.framesDir.empty() && !checkFramesFolder(o.framesDir, error)) return false;
  // A window needs somewhere to be shown: without a display SDL would open
  // an invisible one. A video driver chosen on purpose (SDL_VIDEODRIVER) is
  // taken as it is.
  if (o.window && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
    error = "--window needs a display: DISPLAY is not set (run under xvfb-run for a virtual one)";
    return false;
  }
  return true;
}

}  // namespace tools
