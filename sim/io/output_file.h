// An output file written the way Unix tools write theirs:
//   "-"                       standard output;
//   a device, a FIFO, a socket  opened and written in place (what a reader
//                             at the other end expects);
//   a symbolic link           followed: its target is written, by these rules;
//   a regular file, or none   written under a temporary name in the same
//                             folder and renamed over the name once complete,
//                             so that a failed run leaves no partial file.
// Every failure is one line: "cannot write PATH: reason".
#pragma once

#include <cstdio>
#include <string>

namespace sim {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an output not committed is discarded
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool open(const std::string& path, std::string& error);
  FILE* stream() const { return file_; }
  // Writes `size` bytes; false (with the reason) once a write has failed.
  bool write(const void* data, size_t size, std::string& error);
  // Flushes and closes, then puts a regular file in place.
  bool commit(std::string& error);
  // Drops what was written to a temporary file (a device keeps what it got).
  void discard();

  const std::string& path() const { return path_; }
  bool isOpen() const { return file_ != nullptr; }

 private:
  std::string failure(int err) const;

  std::string path_;       // as the user gave it
  std::string target_;     // the regular file to replace, or "" when written in place
  std::string temporary_;  // its temporary name
  FILE* file_ = nullptr;
  bool toStdout_ = false;
};

// The whole of `data` to `path` by the rules above.
bool writeOutputFile(const std::string& path, const void* data, size_t size, std::string& error);

// The name that an output or input `path` stands for, so that two names of
// one file compare equal: "-" as it is, an existing file by its device and
// inode, a new one by its resolved folder and name.
std::string fileIdentity(const std::string& path);

// The folder part of `path`: "." for a bare name, "/" for a name at the root.
std::string folderOf(const std::string& path);

}  // namespace sim
