// The window: start-up, its size and place, fullscreen, shutdown, and telling the player when
// the game cannot go on. The window is opened hidden by InitPlatform, so that a machine where no
// window can open fails there, and is shown once SetScreenMode has given it its size (or at the
// first frame), so the player never sees it jump from a default size to the game's.
//
// Its size: the drawing area's own (1920 x 1080) where the desktop's usable area has room for
// that with the window manager's borders, else the largest of the same shape that fits, unless
// the player asked for a size. The borders are known only once the window is shown, so it is
// placed once before (as if it had none) and again after, when they turn out to need room.
// The player can resize it, maximise it and make it fullscreen; present.cpp shows the drawing
// area whole in whatever size it has.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/pixels/png_file.h"
#include "platform/pixels/window_fit.h"
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/gamepad.h"

namespace tessarun::sdl {

namespace {

struct WindowState {
  SDL_Window* window = nullptr;
  bool windowed = true;
  std::string title;
  std::string iconFile;
  std::string error;
  // The drawing area until SetScreenMode says otherwise: a small default window.
  int width = 640;
  int height = 480;
  // The interior the player asked for; 0 x 0 fits the window to the desktop.
  int askedWidth = 0;
  int askedHeight = 0;
  // The window manager gives the borders a moment after the window is shown: until then, or
  // until SettleTime has passed, the window waits to be placed again for them.
  bool placedWithBorders = false;
  int64_t settleUntil = 0;
};

constexpr int64_t SettleTime = 1'000'000'000;

WindowState state;

int Fail(const std::string& reason) {
  state.error = reason;
  StopPresenting();
  if (state.window) SDL_DestroyWindow(state.window);
  state.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return -1;
}

Box UsableArea() {
  int display = SDL_GetWindowDisplayIndex(state.window);
  if (display < 0) display = 0;
  SDL_Rect area;
  if (SDL_GetDisplayUsableBounds(display, &area) != 0 && SDL_GetDisplayBounds(display, &area) != 0)
    return {0, 0, state.width, state.height};
  return {area.x, area.y, area.w, area.h};
}

// What the window manager draws around the interior; none before the window is shown, or
// where there is no window manager.
Borders WindowBorders() {
  Borders borders;
  if (SDL_GetWindowBordersSize(state.window, &borders.top, &borders.left, &borders.bottom,
                               &borders.right) != 0)
    return {};
  return borders;
}

// Gives the window its size and place for these borders. A fullscreen window keeps them for
// when the player leaves fullscreen.
void PlaceWindow(const Borders& borders) {
  state.placedWithBorders = borders != Borders{};
  const Box usable = UsableArea();
  const Box box =
      state.askedWidth > 0
          ? CentredWindow(usable, borders, state.askedWidth, state.askedHeight)
          : StartUpWindow(usable, borders, state.width, state.height);
  SDL_SetWindowSize(state.window, box.width, box.height);
  SDL_SetWindowPosition(state.window, box.x, box.y);
}

// The icon the task bar and the window's title bar show: one PNG for every size, which the
// window system scales.
bool ShowIcon() {
  if (state.iconFile.empty()) return true;
  const std::unique_ptr<PngPicture> png = ReadPng(state.iconFile.c_str());
  if (!png) return false;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      png->pixels->data(), png->width, png->height, 32, png->width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return false;
  SDL_SetWindowIcon(state.window, icon);  // SDL keeps a copy
  SDL_FreeSurface(icon);
  return true;
}

bool IsFullscreen() { return (SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN) != 0; }

// The window is about to appear with borders whose size is not known yet.
void AwaitBorders() {
  if (!state.placedWithBorders) state.settleUntil = NowNanoseconds() + SettleTime;
}

}  // namespace

SDL_Window* Window() { return state.window; }

void ToggleFullscreen() {
  if (!state.window) return;
  const bool leaving = IsFullscreen();
  // Desktop fullscreen: the display keeps its mode, so nothing flickers or moves the other
  // windows, and the frame is scaled to the whole screen as to any window.
  SDL_SetWindowFullscreen(state.window, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // A game started fullscreen meets the window manager's borders only now.
  if (leaving) AwaitBorders();
}

void ShowWindow() {
  if (!state.window || !(SDL_GetWindowFlags(state.window) & SDL_WINDOW_HIDDEN)) return;
  SDL_ShowWindow(state.window);
  if (!IsFullscreen()) AwaitBorders();
}

void SettleWindow() {
  if (state.settleUntil == 0 || !state.window) return;
  if (NowNanoseconds() > state.settleUntil || IsFullscreen()) {
    state.settleUntil = 0;  // no window manager, or the player has gone fullscreen
    return;
  }
  const Borders borders = WindowBorders();
  if (borders == Borders{}) return;
  state.settleUntil = 0;
  PlaceWindow(borders);
}

}  // namespace tessarun::sdl

using namespace tessarun::sdl;

int SetWindowed(int windowed) {
  state.windowed = windowed != 0;
  return 0;
}

int SetWindowInterior(int width, int height) {
  if (width <= 0 || height <= 0) return -1;
  state.askedWidth = width;
  state.askedHeight = height;
  return 0;
}

int SetWindowTitle(const char* title) {
  if (!title) return -1;
  state.title = title;
  if (state.window) SDL_SetWindowTitle(state.window, title);
  return 0;
}

int SetWindowIcon(const char* path) {
  if (!path) return -1;
  state.iconFile = path;
  return 0;
}

int InitPlatform() {
  if (state.window) return 0;
  state.error.clear();
  // We pick the way frames reach the screen ourselves (present.cpp); SDL must not put a GL
  // texture behind the window surface, which is the slow path on machines without a GPU.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return Fail(std::string("no display to open a window on (") + SDL_GetError() + ")");
  // With no display SDL falls back on a video driver that draws nowhere, and the game would run
  // unseen with no way to close it. Only someone who asks for such a driver gets it.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && std::strstr(asked, driver)))
    return Fail("no display to open a window on (is DISPLAY set?)");

  // Not windowed: the whole desktop, the drawing area scaled to it.
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE |
                       (state.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  state.window = SDL_CreateWindow(state.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, state.width, state.height, flags);
  if (!state.window) return Fail(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(state.window, MinimumWindowWidth, MinimumWindowHeight);
  if (!ShowIcon())
    std::fprintf(stderr, "tessarun: %s: cannot show it as the window's icon\n",
                 state.iconFile.c_str());
  if (!StartPresenting(state.window, state.width, state.height))
    return Fail(std::string("cannot draw in the window: ") + SDL_GetError());
  StartEvents();
  StartGamepads();
  OpenSound();
  return 0;
}

const char* PlatformError() { return state.error.c_str(); }

// Drawing always goes to a frame of our own until PresentFrame shows it.
int DrawToBackBuffer() { return 0; }

// The frame buffer is 32-bit whatever is asked, and a window has no refresh rate of its own.
// The window gets the size that fits the desktop (or the player's), not necessarily the
// drawing area's: the frame is scaled into it.
int SetScreenMode(int width, int height, int, int) {
  if (width <= 0 || height <= 0) return -1;
  state.width = width;
  state.height = height;
  if (!state.window) return 0;
  PlaceWindow(WindowBorders());
  if (!StartPresenting(state.window, width, height)) return -1;
  ShowWindow();
  return 0;
}

int EndPlatform() {
  if (!state.window) return -1;
  CloseText();
  ReleasePictures();
  CloseSound();
  StopGamepads();
  StopPresenting();
  SDL_DestroyWindow(state.window);
  state.window = nullptr;
  SDL_Quit();
  return 0;
}

// A message box is titled as the window is; SDL shows one before SDL_Init and without a window.
//
// Once SDL has started, SIGINT and SIGTERM only queue a quit event, which the box's own event
// loop never reads: a box left up would outlive every `timeout`, `kill` and Ctrl+C. While it is
// up they end the program as they end any other, by the signal (a shell's status 128 + its
// number), the box with it; a signal its starter made the program ignore stays ignored. SIGHUP,
// which SDL leaves alone, does so anyway.
static void ShowMessageBox(Uint32 kind, const char* text) {
  const char* title = !state.title.empty()           ? state.title.c_str()
                      : kind == SDL_MESSAGEBOX_ERROR ? "Error"
                                                     : "";
  const int signals[] = {SIGINT, SIGTERM};
  void (*handlers[2])(int);
  for (int i = 0; i < 2; ++i) {
    handlers[i] = std::signal(signals[i], SIG_DFL);
    if (handlers[i] == SIG_IGN) std::signal(signals[i], SIG_IGN);
  }
  ForkedProcessesEndWithThisOne(true);
  SDL_ShowSimpleMessageBox(kind, title, text, state.window);
  ForkedProcessesEndWithThisOne(false);
  for (int i = 0; i < 2; ++i)
    if (handlers[i] != SIG_ERR) std::signal(signals[i], handlers[i]);
}

void ShowErrorMessage(const char* text, const char* boxText) {
  if (!text) text = "";
  if (!boxText) boxText = text;
  std::fprintf(stderr, "%s\n", text);
  // A message box needs a window system; without one, stderr has said it all.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && !HasWindowSystem()) return;
  ShowMessageBox(SDL_MESSAGEBOX_ERROR, boxText);
}

void ShowCommandLineText(const char* text, int isError, const char* boxText) {
  if (!text) text = "";
  if (!boxText) boxText = text;
  if (OutputReachesSomeone(isError) || !HasWindowSystem()) {
    std::FILE* stream = isError ? stderr : stdout;
    std::fputs(text, stream);
    std::fflush(stream);
    return;
  }
  ShowMessageBox(isError ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, boxText);
}
