#include "live_window.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "counted.h"
#include "png_writer.h"

namespace {
constexpr int kPictureW = 640, kPictureH = 480;
}

namespace {

// Whether an X server takes a connection at `display` ("[host]:N[.screen]"):
// its socket in /tmp/.X11-unix for a local display, TCP port 6000 + N on
// the host otherwise.
bool xServerAnswers(const std::string& display) {
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  const int number = std::atoi(display.c_str() + colon + 1);
  if (host.empty() || host == "unix") {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "/tmp/.X11-unix/X%d", number);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (const addrinfo* i = found; i && !ok; i = i->ai_next) {
    const int fd = socket(i->ai_family, i->ai_socktype | SOCK_CLOEXEC, i->ai_protocol);
    if (fd < 0) continue;
    ok = connect(fd, i->ai_addr, i->ai_addrlen) == 0;
    close(fd);
  }
  freeaddrinfo(found);
  return ok;
}

}  // namespace

bool LiveWindow::canShow(std::string& why) {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen && !*chosen) {
    why = "--window: SDL_VIDEODRIVER is set but empty (unset it, or name a video driver such as x11)";
    return false;
  }
  if (!chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    why = "--window needs a display: DISPLAY is not set (run under xvfb-run for a virtual one)";
    return false;
  }
  // The display named, tried alone: SDL's own search would fall back to
  // drivers that show nothing on a desktop (offscreen, the console's
  // framebuffer).
  const char* driver = chosen ? chosen : std::getenv("DISPLAY") ? "x11" : "wayland";
  if (std::string(driver) == "x11") {
    // The X server itself, asked directly: SDL's attempt at a display that
    // does not answer leaves the D-Bus connection it opened behind.
    const char* display = std::getenv("DISPLAY");
    if (!display || !xServerAnswers(display)) {
      why = std::string("--window: no window can be shown: the X display '") + (display ? display : "") +
            "' does not answer";
      return false;
    }
    return true;
  }
  const bool shown = SDL_VideoInit(driver) == 0;
  if (!shown) why = std::string("--window: no window can be shown (") + driver + "): " + SDL_GetError();
  // All of SDL, with what the attempt started besides the video (its
  // D-Bus connection): nothing of it is in use before the run.
  SDL_Quit();
  return shown;
}

LiveWindow::LiveWindow(int scale, const std::string& title) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("cannot start SDL video: ") + SDL_GetError();
    return;
  }
  sdlStarted_ = true;
  scale = std::max(scale, 1);
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kPictureW * scale,
                             kPictureH * scale, SDL_WINDOW_RESIZABLE);
  if (!window_) {
    error_ = std::string("cannot open the window: ") + SDL_GetError();
    return;
  }
  // Scaled pixels stay sharp: nearest neighbour, never smoothed.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The software renderer: a 640x480 one-bit picture needs no GPU, and its
  // read-back gives the same pixels on every machine.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error_ = std::string("cannot draw in the window: ") + SDL_GetError();
    return;
  }
  // Until the first picture comes, the monitor is dark.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

LiveWindow::~LiveWindow() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

LiveWindow::Placement LiveWindow::fit(int winW, int winH, int picW, int picH) {
  if (winW <= 0 || winH <= 0 || picW <= 0 || picH <= 0) return {0, 0, 0, 0};
  int w, h;
  const int whole = std::min(winW / picW, winH / picH);
  if (whole >= 1) {
    w = picW * whole;
    h = picH * whole;
  } else if (static_cast<int64_t>(winW) * picH <= static_cast<int64_t>(winH) * picW) {
    w = winW;  // the width limits
    h = static_cast<int>(static_cast<int64_t>(picH) * winW / picW);
  } else {
    h = winH;
    w = static_cast<int>(static_cast<int64_t>(picW) * winH / picH);
  }
  return {(winW - w) / 2, (winH - h) / 2, w, h};
}

void LiveWindow::present(const uint8_t* grey, int w, int h) {
  if (!ok() || w <= 0 || h <= 0) return;
  if (!texture_ || w != texW_ || h != texH_) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture_) {
      error_ = std::string("cannot make the picture texture: ") + SDL_GetError();
      texW_ = texH_ = 0;
      return;
    }
    texW_ = w;
    texH_ = h;
    argb_.assign(static_cast<size_t>(w) * h, 0);
  }
  for (size_t i = 0; i < argb_.size(); ++i) argb_[i] = 0xFF000000u | grey[i] * 0x010101u;
  SDL_UpdateTexture(texture_, nullptr, argb_.data(), w * 4);
  draw();
  SDL_RenderPresent(renderer_);
}

void LiveWindow::draw() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (!texture_) return;
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const Placement p = fit(outW, outH, texW_, texH_);
  const SDL_Rect dst{p.x, p.y, p.w, p.h};
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
}

void LiveWindow::setTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

std::string LiveWindow::statusTitle(sim::Cycles emulated, uint64_t bytesReceived) {
  const uint64_t ms = emulated / (sim::kCyclesPerSecond / 1000);
  char buf[96];
  std::snprintf(buf, sizeof buf, "vgaterm - %llu.%03llu s emulated - %s received",
                static_cast<unsigned long long>(ms / 1000), static_cast<unsigned long long>(ms % 1000),
                sim::counted(bytesReceived, "byte").c_str());
  return buf;
}

std::string LiveWindow::title() const { return window_ ? SDL_GetWindowTitle(window_) : ""; }

bool LiveWindow::pollQuit() {
  if (!sdlStarted_) return quit_;
  SDL_Event e;
  bool redraw = false;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED) redraw = true;
        break;
      case SDL_KEYDOWN: {
        const SDL_Keycode k = e.key.keysym.sym;
        const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        if (k == SDLK_c && ctrl) {
          quit_ = true;
        } else if (ctrl && k >= SDLK_a && k <= SDLK_z) {
          typed_.push_back(static_cast<char>(k - SDLK_a + 1));  // Ctrl-L: 0x0C, form feed
        } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
          typed_.push_back('\r');
        } else if (k == SDLK_TAB) {
          typed_.push_back('\t');
        } else if (k == SDLK_BACKSPACE) {
          typed_.push_back('\b');
        } else if (k == SDLK_ESCAPE) {
          typed_.push_back('\x1b');
        }
        break;
      }
      case SDL_TEXTINPUT:
        // Printable text as UTF-8: what fits in Latin-1 becomes its byte.
        // Text typed with Ctrl held is a control code, handled above.
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(e.text.text); *p;) {
          if (*p < 0x80) {
            if (*p >= 0x20) typed_.push_back(static_cast<char>(*p));  // keys like Tab came as key presses
            ++p;
          } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
            const unsigned cp = (*p & 0x1Fu) << 6 | (p[1] & 0x3Fu);
            if (cp >= 0xA0 && cp <= 0xFF) typed_.push_back(static_cast<char>(cp));
            p += 2;
          } else {
            ++p;
            while ((*p & 0xC0) == 0x80) ++p;
          }
        }
        break;
      default:
        break;
    }
  }
  if (redraw && ok()) {
    draw();
    SDL_RenderPresent(renderer_);
  }
  return quit_;
}

size_t LiveWindow::takeTyped(uint8_t* buf, size_t max) {
  const size_t n = std::min(max, typed_.size());
  std::copy(typed_.begin(), typed_.begin() + static_cast<long>(n), buf);
  typed_.erase(0, n);
  return n;
}

bool LiveWindow::saveScreenshot(const std::string& path) {
  if (!ok()) return false;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
    error_ = std::string("cannot read the window size: ") + SDL_GetError();
    return false;
  }
  // What a back buffer holds after it has been shown is undefined: draw the
  // picture again and read that before showing it.
  draw();
  std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
  const int read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4);
  SDL_RenderPresent(renderer_);
  if (read != 0) {
    error_ = std::string("cannot read the window back: ") + SDL_GetError();
    return false;
  }
  std::vector<uint8_t> grey(argb.size());
  for (size_t i = 0; i < argb.size(); ++i) {
    const uint32_t r = (argb[i] >> 16) & 0xFF, g = (argb[i] >> 8) & 0xFF, b = argb[i] & 0xFF;
    grey[i] = static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
  }
  return sim::writeGreyPng(path, grey.data(), w, h, error_);
}
