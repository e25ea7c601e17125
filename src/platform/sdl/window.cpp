// The window: start-up, screen mode, shutdown, and telling the player when the game cannot go
// on. The window is opened hidden by InitPlatform, so that a machine where no window can open
// fails there, and is shown once SetScreenMode has given it its size (or at the first frame),
// so the player never sees it jump from a default size to the game's.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace tessarun::sdl {

namespace {

struct WindowState {
  SDL_Window* window = nullptr;
  bool windowed = true;
  std::string title;
  std::string error;
  // The drawing area until SetScreenMode says otherwise: a small default window.
  int width = 640;
  int height = 480;
};

WindowState state;

int Fail(const std::string& reason) {
  state.error = reason;
  StopPresenting();
  if (state.window) SDL_DestroyWindow(state.window);
  state.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return -1;
}

}  // namespace

SDL_Window* Window() { return state.window; }

}  // namespace tessarun::sdl

using namespace tessarun::sdl;

int SetWindowed(int windowed) {
  state.windowed = windowed != 0;
  return 0;
}

int SetWindowTitle(const char* title) {
  if (!title) return -1;
  state.title = title;
  if (state.window) SDL_SetWindowTitle(state.window, title);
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
  const Uint32 flags = SDL_WINDOW_HIDDEN | (state.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  state.window = SDL_CreateWindow(state.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, state.width, state.height, flags);
  if (!state.window) return Fail(std::string("cannot open a window: ") + SDL_GetError());
  if (!StartPresenting(state.window, state.width, state.height))
    return Fail(std::string("cannot draw in the window: ") + SDL_GetError());
  StartEvents();
  OpenSound();
  return 0;
}

const char* PlatformError() { return state.error.c_str(); }

// Drawing always goes to a frame of our own until PresentFrame shows it.
int DrawToBackBuffer() { return 0; }

// The frame buffer is 32-bit whatever is asked, and a window has no refresh rate of its own.
int SetScreenMode(int width, int height, int, int) {
  if (width <= 0 || height <= 0) return -1;
  state.width = width;
  state.height = height;
  if (!state.window) return 0;
  if (state.windowed) {
    SDL_SetWindowSize(state.window, width, height);
    SDL_SetWindowPosition(state.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  if (!StartPresenting(state.window, width, height)) return -1;
  SDL_ShowWindow(state.window);
  return 0;
}

int EndPlatform() {
  if (!state.window) return -1;
  CloseText();
  ReleasePictures();
  CloseSound();
  StopPresenting();
  SDL_DestroyWindow(state.window);
  state.window = nullptr;
  SDL_Quit();
  return 0;
}

void ShowErrorMessage(const char* text) {
  if (!text) text = "";
  std::fprintf(stderr, "%s\n", text);
  // A message box needs a window system; without one, stderr has said it all.
  const bool haveDisplay = SDL_WasInit(SDL_INIT_VIDEO) != 0 || std::getenv("DISPLAY") ||
                           std::getenv("WAYLAND_DISPLAY");
  if (!haveDisplay) return;
  const char* title = state.title.empty() ? "Error" : state.title.c_str();
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, state.window);
}
