// Terminal input through a pseudo-terminal, and its pacing into a receiver.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pty_source.h"

namespace {

// Writes `bytes` to `path` from a child process, as a client program would,
// and waits for it. Returns the child's exit status (0 when all went out).
int writeFromChild(const std::string& path, const std::string& bytes) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY);
    if (fd < 0) _exit(2);
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    close(fd);
    _exit(n == static_cast<ssize_t>(bytes.size()) ? 0 : 3);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads until `want` bytes have come or the source stays silent for 5 s.
std::string readBytes(sim::PtySource& pty, size_t want) {
  std::string got;
  uint8_t buf[64];
  for (int idle = 0; got.size() < want && idle < 50;) {
    const size_t n = pty.poll(buf, sizeof buf);
    got.append(reinterpret_cast<const char*>(buf), n);
    if (n == 0 && !pty.waitForInput(100)) ++idle;
  }
  return got;
}

TEST(PtySource, BytesWrittenToTheSlavePathArriveUnchanged) {
  sim::PtySource pty;
  ASSERT_TRUE(pty.ok()) << pty.error();
  EXPECT_EQ(pty.path().rfind("/dev/pts/", 0), 0u) << pty.path();

  uint8_t buf[16];
  EXPECT_EQ(pty.poll(buf, sizeof buf), 0u);  // nothing written: returns at once
  EXPECT_FALSE(pty.waitForInput(0));

  // CR, LF, a control byte and a Latin-1 letter: none translated, none echoed.
  const std::string sent = "Hi\r\n\x01\xe9";
  ASSERT_EQ(writeFromChild(pty.path(), sent), 0);
  EXPECT_EQ(readBytes(pty, sent.size()), sent);
  EXPECT_EQ(pty.poll(buf, sizeof buf), 0u) << "more bytes than were written";
  EXPECT_EQ(pty.bytesRead(), sent.size());
}

TEST(PtySource, ClientsComeAndGoThroughAStableLink) {
  char tmpl[] = "/tmp/pty_source_test.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, linkPath = dir + "/tty";
  {
    sim::PtySource pty;
    ASSERT_TRUE(pty.ok()) << pty.error();
    ASSERT_TRUE(pty.link(linkPath)) << pty.error();
    char target[128] = {};
    ASSERT_GT(readlink(linkPath.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(pty.path(), target);

    // The first client has closed before the second opens: the second's
    // bytes still arrive, after the first's.
    ASSERT_EQ(writeFromChild(linkPath, "one\n"), 0);
    ASSERT_EQ(writeFromChild(linkPath, "two\n"), 0);
    EXPECT_EQ(readBytes(pty, 8), "one\ntwo\n");
    // With every client gone the master is not hung up: a wait on it would
    // return at once and the paced run would spin.
    pollfd p{pty.fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "revents " << p.revents;
  }
  struct stat st;
  EXPECT_NE(lstat(linkPath.c_str(), &st), 0) << "link left behind";

  // A regular file in the way is not replaced.
  const std::string file = dir + "/file";
  close(open(file.c_str(), O_CREAT | O_WRONLY, 0644));
  sim::PtySource other;
  EXPECT_FALSE(other.link(file));
  EXPECT_EQ(lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  unlink(file.c_str());
  rmdir(dir.c_str());
}

// Bytes that become available at given moments of simulated time.
class TimedFeed : public sim::ByteFeed {
 public:
  TimedFeed(const sim::Scheduler& s, std::vector<std::pair<sim::Cycles, uint8_t>> bytes)
      : sched_(s), bytes_(std::move(bytes)) {}
  size_t take(uint8_t* buf, size_t max) override {
    size_t n = 0;
    while (n < max && next_ < bytes_.size() && bytes_[next_].first <= sched_.now()) buf[n++] = bytes_[next_++].second;
    return n;
  }

 private:
  const sim::Scheduler& sched_;
  std::vector<std::pair<sim::Cycles, uint8_t>> bytes_;
  size_t next_ = 0;
};

TEST(PtySerialFeed, PacesBytesOneFramePerByteOnceTheReceiverListens) {
  constexpr sim::Cycles F = 4375;  // 10 bits at 115200 baud
  auto burst = [](size_t n, sim::Cycles at) {
    std::vector<std::pair<sim::Cycles, uint8_t>> v;
    for (size_t i = 0; i < n; ++i) v.push_back({at, static_cast<uint8_t>(i)});
    return v;
  };
  auto spaced = [](size_t n, sim::Cycles first) {  // deliveries F apart
    std::vector<sim::Cycles> v;
    for (size_t i = 0; i < n; ++i) v.push_back(first + i * F);
    return v;
  };
  struct Case {
    const char* what;
    sim::Cycles readyAt;
    std::vector<std::pair<sim::Cycles, uint8_t>> arrivals;
    std::vector<sim::Cycles> deliveries;
  } cases[] = {
      {"waiting from the start", 0, burst(3, 0), spaced(3, F)},
      {"more than one read's worth, back to back", 0, burst(300, 0), spaced(300, F)},
      // Receiver looked at every 5040 cycles: seen on at 15120.
      {"receiver switched on late", 12000, burst(2, 0), spaced(2, 15120 + F)},
      // The idle line is looked at every frame time: the byte of 10000 is
      // seen at 13125; one of 30000 while the first is on the line waits.
      {"bytes come while the line idles",
       0,
       {{10000, 'a'}, {13000, 'b'}, {30000, 'c'}},
       {13125 + F, 13125 + 2 * F, 30625 + F}},
  };
  for (const auto& c : cases) {
    sim::Scheduler sched;
    TimedFeed feed(sched, c.arrivals);
    std::vector<sim::Cycles> times;
    std::vector<uint8_t> bytes;
    sim::PtySerialFeed line(
        sched, [&] { return sched.now() >= c.readyAt; },
        [&](uint8_t b) {
          times.push_back(sched.now());
          bytes.push_back(b);
        },
        feed);
    EXPECT_EQ(line.frameCycles(), F);
    sched.runUntil(2'000'000);
    EXPECT_EQ(times, c.deliveries) << c.what;
    std::vector<uint8_t> expected;
    for (auto& a : c.arrivals) expected.push_back(a.second);
    EXPECT_EQ(bytes, expected) << c.what;
    EXPECT_EQ(line.bytesDelivered(), expected.size()) << c.what;
    EXPECT_EQ(line.queued(), 0u) << c.what;
  }
}

}  // namespace
