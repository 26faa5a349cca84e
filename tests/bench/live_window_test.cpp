// The live window: what it shows, as read back from the window itself.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "live_window.h"
#include "png_writer.h"

// The display's client libraries that SDL loads (D-Bus, Mesa) keep
// allocations to the end of the process: no leak check in this program.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

constexpr int kW = 640, kH = 480;

// A window on the display; without one, SDL's off-screen driver stands in.
// Skips when neither can open.
#define OPEN_WINDOW_OR_SKIP(var, ...)                                                                \
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) \
    setenv("SDL_VIDEODRIVER", "offscreen", 1);                                                       \
  LiveWindow var{__VA_ARGS__};                                                                       \
  if (!var.ok()) GTEST_SKIP() << "no window: " << var.error()

// Cells of 8x8 alternately lit and dark, a grey ramp in row 0 and one lit
// pixel at (639, 479): every scaling or offset fault shows.
std::vector<uint8_t> pattern(bool inverted = false) {
  std::vector<uint8_t> p(static_cast<size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) p[static_cast<size_t>(y) * kW + x] = (((x / 8 + y / 8) & 1) != inverted) ? 255 : 0;
  for (int x = 0; x < kW; ++x) p[x] = static_cast<uint8_t>(x % 256);
  p.back() = 255;
  return p;
}

class LiveWindowShot : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/live_window_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::remove((dir_ + "/shot.png").c_str());
    rmdir(dir_.c_str());
  }
  std::vector<uint8_t> shot(LiveWindow& win, int& w, int& h) {
    std::vector<uint8_t> px;
    std::string err;
    EXPECT_TRUE(win.saveScreenshot(dir_ + "/shot.png")) << win.error();
    EXPECT_TRUE(sim::readGreyPng(dir_ + "/shot.png", px, w, h, err)) << err;
    return px;
  }
  std::string dir_;
};

TEST(LiveWindowFit, WholeFactorsWhenTheyFitShrinkOtherwiseCentred) {
  struct Case {
    int winW, winH;
    LiveWindow::Placement p;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1300, 1000, {10, 20, 1280, 960}},   // factor 2, bars round it
      {1279, 2000, {319, 760, 640, 480}},  // not yet 2x wide: stays 1x
      {1920, 1080, {320, 60, 1280, 960}},
      {320, 300, {0, 30, 320, 240}},   // smaller than the picture: shrunk, width limits
      {800, 400, {133, 0, 533, 400}},  // height limits
      {0, 480, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto p = LiveWindow::fit(c.winW, c.winH, kW, kH);
    EXPECT_EQ(std::vector<int>({p.x, p.y, p.w, p.h}), std::vector<int>({c.p.x, c.p.y, c.p.w, c.p.h}))
        << c.winW << "x" << c.winH;
  }
}

TEST(LiveWindowTitle, StatusTitleShowsEmulatedTimeAndBytes) {
  struct Case {
    sim::Cycles cycles;
    uint64_t bytes;
    const char* title;
  } cases[] = {
      {0, 0, "vgaterm - 0.000 s emulated - 0 bytes received"},
      {622'188'000, 1234, "vgaterm - 12.345 s emulated - 1234 bytes received"},
      {50'399, 1, "vgaterm - 0.000 s emulated - 1 byte received"},  // not yet 1 ms
      {50'400ull * 3'600'000, 10'000'000'000ull, "vgaterm - 3600.000 s emulated - 10000000000 bytes received"},
  };
  for (const auto& c : cases) EXPECT_EQ(LiveWindow::statusTitle(c.cycles, c.bytes), c.title);
}

TEST_F(LiveWindowShot, ScreenshotShowsThePictureAtOneToOne) {
  OPEN_WINDOW_OR_SKIP(win, 1);
  win.setTitle(LiveWindow::statusTitle(622'188'000, 1234));
  EXPECT_EQ(win.title(), "vgaterm - 12.345 s emulated - 1234 bytes received");
  const auto a = pattern(), b = pattern(true);
  win.present(a.data(), kW, kH);
  win.pollQuit();
  win.present(b.data(), kW, kH);  // the newest picture is the one shown
  int w = 0, h = 0;
  const auto px = shot(win, w, h);
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  EXPECT_EQ(px, b);
}

TEST_F(LiveWindowShot, ScreenshotAtTwiceTheSizeDoublesEveryPixel) {
  OPEN_WINDOW_OR_SKIP(win, 2);
  const auto a = pattern();
  win.present(a.data(), kW, kH);
  int w = 0, h = 0;
  const auto px = shot(win, w, h);
  ASSERT_EQ(w, 2 * kW);
  ASSERT_EQ(h, 2 * kH);
  size_t wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      wrong += px[static_cast<size_t>(y) * w + x] != a[static_cast<size_t>(y / 2) * kW + x / 2];
  EXPECT_EQ(wrong, 0u);
}

TEST(LiveWindowQuit, CtrlCInTheWindowQuitsOtherKeysDoNot) {
  OPEN_WINDOW_OR_SKIP(win, 1);
  EXPECT_FALSE(win.pollQuit());
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_c;
  SDL_PushEvent(&key);
  EXPECT_FALSE(win.pollQuit());
  key.key.keysym.mod = KMOD_LCTRL;
  SDL_PushEvent(&key);
  EXPECT_TRUE(win.pollQuit());
  EXPECT_TRUE(win.pollQuit());  // stays
}

TEST(LiveWindowQuit, ClosingTheWindowQuits) {
  OPEN_WINDOW_OR_SKIP(win, 1);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&close);
  EXPECT_TRUE(win.pollQuit());
}

TEST(LiveWindowQuit, InterruptSignalQuitsInsteadOfKilling) {
  OPEN_WINDOW_OR_SKIP(win, 1);
  std::raise(SIGINT);  // Ctrl-C in the terminal that started the run
  EXPECT_TRUE(win.pollQuit());
}

// Keys pressed in the window become the bytes a terminal's keyboard sends.
TEST(LiveWindowKeys, KeysBecomeTheBytesATerminalSends) {
  OPEN_WINDOW_OR_SKIP(win);
  auto text = [](const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", t);
    return e;
  };
  auto key = [](SDL_Keycode k, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    return e;
  };
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"printable text", {text("Hi 1!")}, "Hi 1!"},
      {"a key press of a printable key adds nothing to its text", {key(SDLK_a), text("a")}, "a"},
      {"Latin-1 letters as their byte", {text("\xC3\xB6\xC3\x9F")}, "\xF6\xDF"},
      {"what Latin-1 lacks is dropped", {text("\xE2\x82\xAC"), text("x")}, "x"},
      {"Enter is CR", {key(SDLK_RETURN)}, "\r"},
      {"Tab", {key(SDLK_TAB)}, "\t"},
      {"Backspace", {key(SDLK_BACKSPACE)}, "\b"},
      {"Ctrl-L is a form feed", {key(SDLK_l, KMOD_LCTRL)}, "\f"},
  };
  for (const Case& c : cases) {
    for (SDL_Event e : c.events) SDL_PushEvent(&e);
    EXPECT_FALSE(win.pollQuit()) << c.what;
    uint8_t buf[32];
    const size_t n = win.takeTyped(buf, sizeof buf);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), c.bytes) << c.what;
  }
  SDL_Event ctrlC = key(SDLK_c, KMOD_LCTRL);
  SDL_PushEvent(&ctrlC);
  EXPECT_TRUE(win.pollQuit()) << "Ctrl-C ends the run";
}

}  // namespace
