// A live window on the virtual monitor (SDL2): shows the grey picture,
// scaled to fit, while an interactive run goes on.
//
// Usage:
//   LiveWindow win;                                    // 640x480; LiveWindow win(2) for 1280x960
//   if (!win.ok()) die(win.error());
//   each frame (or a few times a second):
//     win.present(picture.data(), 640, 480);
//     win.setTitle(LiveWindow::statusTitle(board.sched.now(), feed.bytesDelivered()));
//     if (win.pollQuit()) stop;                        // window closed or Ctrl-C
//   win.saveScreenshot("shot.png");                    // what the window shows now
//
// The window can be resized: the picture is scaled by the largest whole
// factor that fits (pixels stay square and sharp), or shrunk to fit a window
// smaller than the picture, and centred on black bars.
// pollQuit() must be called regularly: it also keeps the window responsive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scheduler.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

class LiveWindow {
 public:
  // scale: the initial window size in multiples of 640x480.
  explicit LiveWindow(int scale = 1, const std::string& title = "vgaterm");
  ~LiveWindow();
  LiveWindow(const LiveWindow&) = delete;
  LiveWindow& operator=(const LiveWindow&) = delete;

  bool ok() const { return renderer_ != nullptr; }
  const std::string& error() const { return error_; }

  // Shows a w x h 8-bit grey picture (0 black, 255 white), row-major.
  void present(const uint8_t* grey, int w, int h);

  void setTitle(const std::string& title);
  std::string title() const;
  // "vgaterm - 12.345 s emulated - 1234 bytes received"
  static std::string statusTitle(sim::Cycles emulated, uint64_t bytesReceived);
  // Whether a window can be shown here: a display that answers (X11 or
  // Wayland), or the video driver SDL_VIDEODRIVER names. False with the
  // reason in one line otherwise (no display, one that does not answer, an
  // empty or failing driver, a driver that would show nothing).
  static bool canShow(std::string& why);

  // Handles the window's events; true once the window has been closed, or
  // Ctrl-C pressed in it or sent to the process (SDL turns SIGINT into a
  // quit event). Stays true.
  bool pollQuit();

  // What was typed into the window since the last call, as the bytes a
  // terminal's keyboard sends: printable characters (Latin-1 as one byte;
  // others are dropped), Enter as CR, Tab, Backspace as BS, Escape, and
  // Ctrl with a letter as its control code (Ctrl-L: form feed). Ctrl-C
  // ends the run instead (see pollQuit). Collected by pollQuit().
  size_t takeTyped(uint8_t* buf, size_t max);

  // Writes what the window shows now (its whole area, bars included) as a
  // grey PNG.
  bool saveScreenshot(const std::string& path);

  // Where a picture of picW x picH goes in a window of winW x winH.
  struct Placement {
    int x, y, w, h;
  };
  static Placement fit(int winW, int winH, int picW, int picH);

 private:
  void draw();

  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texW_ = 0, texH_ = 0;
  std::vector<uint32_t> argb_;
  bool quit_ = false;
  std::string typed_;
  std::string error_;
};
