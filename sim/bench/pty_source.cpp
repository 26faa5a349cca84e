/*
 * Opens a pseudo-terminal pair in raw mode and hands over, without blocking, the bytes a client
 * writes to the slave side. The constructor does the whole setup; poll() then reads the master,
 * and waitForInput() sleeps on the same descriptor. After a failed setup master_ stays -1, and
 * link(), poll() and waitForInput() return false or 0 at once.
 */
#include "pty_source.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sim {

namespace {
// Must run before any close(), which may overwrite errno.
std::string sysError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }
}  // namespace

PtySource::PtySource() {
  const int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (m < 0) {
    error_ = sysError("cannot open a pseudo-terminal");
    return;
  }
  char name[128];
  if (grantpt(m) != 0 || unlockpt(m) != 0 || ptsname_r(m, name, sizeof name) != 0) {
    error_ = sysError("cannot prepare the pseudo-terminal");
    close(m);
    return;
  }
  // Opening the slave here fixes its line settings before any client comes,
  // and holding it open keeps the master readable (no EIO/hang-up) while no
  // client has it open.
  const int s = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s < 0) {
    error_ = sysError("cannot open the pseudo-terminal's slave side");
    close(m);
    return;
  }
  termios tio;
  if (tcgetattr(s, &tio) != 0) {
    error_ = sysError("cannot read the pseudo-terminal's settings");
    close(s);
    close(m);
    return;
  }
  cfmakeraw(&tio);  // no echo, no line editing, no CR/LF mapping, 8 bits
  cfsetispeed(&tio, B115200);
  cfsetospeed(&tio, B115200);
  if (tcsetattr(s, TCSANOW, &tio) != 0) {
    error_ = sysError("cannot set the pseudo-terminal to raw mode");
    close(s);
    close(m);
    return;
  }
  const int flags = fcntl(m, F_GETFL);
  if (flags < 0 || fcntl(m, F_SETFL, flags | O_NONBLOCK) != 0) {
    error_ = sysError("cannot make the pseudo-terminal non-blocking");
    close(s);
    close(m);
    return;
  }
  // Stored only once every step has succeeded: the failure paths above close their own
  // descriptors, and the destructor then finds -1 and closes nothing.
  master_ = m;
  slave_ = s;
  path_ = name;
}

PtySource::~PtySource() {
  if (!link_.empty()) unlink(link_.c_str());
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

bool PtySource::link(const std::string& linkPath) {
  if (!ok()) return false;
  struct stat st;
  // lstat() looks at the link itself, so a dangling link is found and replaced too.
  if (lstat(linkPath.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      error_ = linkPath + " exists and is not a symbolic link";
      return false;
    }
    unlink(linkPath.c_str());
  }
  if (symlink(path_.c_str(), linkPath.c_str()) != 0) {
    error_ = sysError(("cannot make the link " + linkPath).c_str());
    return false;
  }
  // An earlier link goes only after the new one exists; under the same path, unlinking would
  // remove the link just made.
  if (!link_.empty() && link_ != linkPath) unlink(link_.c_str());
  link_ = linkPath;
  return true;
}

size_t PtySource::poll(uint8_t* buf, size_t max) {
  if (!ok() || max == 0) return 0;
  for (;;) {
    const ssize_t n = read(master_, buf, max);
    if (n > 0) {
      bytesRead_ += static_cast<uint64_t>(n);
      return static_cast<size_t>(n);
    }
    if (n < 0 && errno == EINTR) continue;
    return 0;  // EAGAIN: nothing written yet
  }
}

bool PtySource::waitForInput(int timeoutMs) {
  if (!ok()) return false;
  pollfd p{master_, POLLIN, 0};
  // A timeout gives 0 and a wait interrupted by a signal -1; both return false. The :: selects the
  // system call over the member poll().
  return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN);
}

}  // namespace sim
