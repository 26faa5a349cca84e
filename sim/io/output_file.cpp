/*
 * Sends bytes to standard output, straight to a device, or to a temporary file that a rename puts
 * in the target's place. open() chooses the route and records it in toStdout_, target_ and
 * temporary_, which commit() and discard() read to know what to close, rename or remove. One
 * object holds one output at a time: open() first discards an uncommitted one, and so does the
 * destructor.
 */
#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sim {

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

namespace {

std::string nameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path with its symbolic links followed, as far as they lead: a link
// to a file that does not exist yet names that file.
std::string followLinks(std::string path) {
  // The bound ends a cycle of links, which would otherwise be followed forever.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> buf(PATH_MAX + 1);
    const ssize_t n = readlink(path.c_str(), buf.data(), PATH_MAX);
    if (n <= 0) return path;
    const std::string to(buf.data(), static_cast<size_t>(n));
    if (to[0] == '/') {
      path = to;
    } else {
      // A relative link counts from the folder that holds it: /a/b pointing to c/d gives /a/c/d.
      path = folderOf(path);
      path += '/';
      path += to;
    }
  }
  return path;
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

std::string OutputFile::failure(int err) const {
  return "cannot write " + (toStdout_ ? std::string("standard output") : path_) + ": " + std::strerror(err);
}

bool OutputFile::open(const std::string& path, std::string& error) {
  discard();
  path_ = path;
  target_.clear();
  temporary_.clear();
  toStdout_ = path == "-";
  if (toStdout_) {
    file_ = stdout;
    return true;
  }
  const std::string real = followLinks(path);
  struct stat st;
  if (stat(real.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // A device or a FIFO: its reader is waiting for the bytes themselves.
    file_ = std::fopen(real.c_str(), "wb");
    if (!file_) {
      error = failure(errno);
      return false;
    }
    return true;
  }
  // A temporary file in the target's folder, so that the final rename stays
  // on one file system and is atomic.
  target_ = real;
  // mkstemp overwrites the six X characters in place, so it needs a writable buffer with its own
  // terminating null.
  std::string name = real + ".XXXXXX";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  const int fd = mkstemp(buf.data());
  if (fd < 0) {
    error = failure(errno);
    return false;
  }
  temporary_ = buf.data();
  // mkstemp creates the file 0600; an output file gets the usual mode, or
  // keeps the one of the file it replaces.
  mode_t mode = 0666;
  if (stat(real.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022, 0666
    // becomes 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  fchmod(fd, mode);
  file_ = fdopen(fd, "wb");
  if (!file_) {
    error = failure(errno);
    // Without a stream nothing else owns the descriptor, so it is closed here.
    close(fd);
    unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  return true;
}

bool OutputFile::write(const void* data, size_t size, std::string& error) {
  if (!file_) return false;
  if (size == 0 || std::fwrite(data, 1, size, file_) == size) return true;
  error = failure(errno);
  return false;
}

bool OutputFile::commit(std::string& error) {
  if (!file_) return false;
  FILE* f = file_;
  // Cleared first, so that a later discard() cannot close the same stream again.
  file_ = nullptr;
  // ferror also catches a write that failed earlier, even when this flush succeeds. errno may then
  // say nothing, hence EIO below.
  bool ok = std::fflush(f) == 0 && std::ferror(f) == 0;
  int err = errno;
  if (toStdout_) {
    if (!ok) error = failure(err == 0 ? EIO : err);
    return ok;
  }
  // Closing can still report a write error. It must come before the rename, and an earlier error
  // keeps its own reason.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && !temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    error = failure(err == 0 ? EIO : err);
    if (!temporary_.empty()) unlink(temporary_.c_str());
  }
  temporary_.clear();
  return ok;
}

void OutputFile::discard() {
  if (file_ && !toStdout_) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

bool writeOutputFile(const std::string& path, const void* data, size_t size, std::string& error) {
  OutputFile out;
  return out.open(path, error) && out.write(data, size, error) && out.commit(error);
}

std::string fileIdentity(const std::string& path) {
  if (path == "-") return path;
  const std::string real = followLinks(path);
  struct stat st;
  // Device and inode make hard links to one file compare equal too.
  if (stat(real.c_str(), &st) == 0)
    return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  // A new file has no inode, and realpath needs an existing path, so only the folder is resolved.
  // If that fails, the folder is used as spelled.
  char* folder = realpath(folderOf(real).c_str(), nullptr);
  std::string identity = "path ";
  identity += folder ? std::string(folder) : folderOf(real);
  identity += '/';
  identity += nameOf(real);
  std::free(folder);
  return identity;
}

}  // namespace sim
