// Showing frames: the rendering path, PresentFrame and its pacing, and the frame buffer the
// draws go to.
//
// The path is chosen once, at start:
//   - an accelerated SDL renderer that really runs on a GPU: our frame buffer is uploaded to a
//     streaming texture and presented with vsync, the GPU scaling it (linear filtering) into
//     the largest rectangle of its shape that the window holds;
//   - otherwise (no GPU, a software GL such as llvmpipe, Xvfb) the window's own surface, handed
//     over with SDL_UpdateWindowSurface. Where the window is exactly the drawing area's size we
//     draw straight into it: no copy at all on our side, where a renderer would cost several
//     times the drawing itself. At any other size we draw into a frame of our own and
//     FrameScaler averages it into the window's letterbox.
// Either way the blitter of canvas.h does the drawing, and FramePacer holds 60 frames a second;
// the window's black bars are filled once, when its size changes.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/pixels/frame_pacer.h"
#include "platform/pixels/frame_scaler.h"
#include "platform/pixels/window_fit.h"
#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace tessarun::sdl {

namespace {

class RealClock : public PacerClock {
 public:
  int64_t Now() override { return NowNanoseconds(); }
  void SleepUntil(int64_t time) override { SleepUntilNanoseconds(time); }
};

struct Presenter {
  SDL_Window* window = nullptr;
  bool chosen = false;  // the path is chosen once per window
  // The texture path.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // Our own frame buffer, unless we draw straight into the window surface.
  Pixels buffer;
  bool direct = false;
  // Where the frame goes in the window surface, and the scaler that puts it there.
  Box letterbox;
  FrameScaler scaler;
  // Only for a window surface of another pixel layout than ours (a 16-bit display): the frame
  // is scaled into `scaled` and SDL converts it from there.
  Pixels scaled;
  SDL_Surface* scaledSurface = nullptr;
  bool drawOnly = false;  // the benchmark times drawing alone
  int width = 0;
  int height = 0;
  Canvas canvas;
  RealClock clock;
  std::unique_ptr<FramePacer> pacer;
  std::string pathName;
  FrameTimes times;
};

Presenter presenter;

// A software GL is far slower here than drawing the frame ourselves.
bool RunsOnGpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if ((info.flags & SDL_RENDERER_SOFTWARE) || std::strcmp(info.name, "software") == 0) return false;
  if (std::strncmp(info.name, "opengl", 6) != 0) return true;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned int GlRenderer = 0x1F01;
  const char* name = reinterpret_cast<const char*>(getString(GlRenderer));
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
    if (std::strstr(name, software)) return false;
  return true;
}

// The first accelerated renderer that runs on a GPU, tried on a hidden scratch window so that
// the game's own window is left as it was when none does.
int GpuRendererIndex() {
  if (!MayHaveGpu()) return -1;
  for (int index = 0; index < SDL_GetNumRenderDrivers(); ++index) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(index, &info) != 0) continue;
    if (!(info.flags & SDL_RENDERER_ACCELERATED) || std::strcmp(info.name, "software") == 0)
      continue;
    SDL_Window* scratch = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    if (!scratch) return -1;
    SDL_Renderer* renderer = SDL_CreateRenderer(scratch, index, SDL_RENDERER_ACCELERATED);
    const bool gpu = renderer && RunsOnGpu(renderer);
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(scratch);
    if (gpu) return index;
  }
  return -1;
}

void ChoosePath() {
  const int index = GpuRendererIndex();
  if (index >= 0) {
    presenter.renderer = SDL_CreateRenderer(presenter.window, index,
                                            SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  }
  bool vsync = false;
  if (presenter.renderer) {
    SDL_RendererInfo info;
    SDL_GetRendererInfo(presenter.renderer, &info);
    vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    presenter.pathName = std::string("streaming texture (") + info.name + ")";
  } else {
    presenter.pathName = "window surface";
  }
  presenter.pacer = std::make_unique<FramePacer>(presenter.clock, vsync);
}

// What depends on the window's size; our own frame, which does not, stays.
void ReleaseWindowSized() {
  if (presenter.scaledSurface) SDL_FreeSurface(presenter.scaledSurface);
  presenter.scaledSurface = nullptr;
  presenter.scaled = {};
  presenter.direct = false;
}

void ReleaseBuffers() {
  if (presenter.texture) SDL_DestroyTexture(presenter.texture);
  presenter.texture = nullptr;
  ReleaseWindowSized();
  presenter.buffer = {};
}

Target OwnFrame() {
  return {presenter.buffer.data(), presenter.width, presenter.height, presenter.width};
}

// Copies a whole frame between targets of the drawing area's size.
void CopyFrame(const Target& from, const Target& to) {
  for (int y = 0; y < presenter.height; ++y)
    std::memcpy(to.pixels + static_cast<size_t>(y) * to.pitch,
                from.pixels + static_cast<size_t>(y) * from.pitch, presenter.width * 4);
}

void UseOwnBuffer() {
  presenter.buffer.assign(static_cast<size_t>(presenter.width) * presenter.height, 0);
  presenter.canvas.SetTarget(OwnFrame());
}

// The last frame shown, kept in our own frame while the window surface is made anew at another
// size: a game standing still (no focus, a wait between screens) shows it again at once. The
// old surface is still there until SDL_GetWindowSurface makes the new one.
bool KeepLastFrame() {
  const Target& shown = presenter.canvas.GetTarget();
  if (!shown.pixels || shown.width != presenter.width || shown.height != presenter.height)
    return false;  // nothing shown yet, or a drawing area of another size
  if (shown.pixels == presenter.buffer.data()) return true;
  Pixels kept(static_cast<size_t>(presenter.width) * presenter.height);
  presenter.buffer.swap(kept);
  CopyFrame(shown, OwnFrame());
  return true;
}

bool HasOurLayout(const SDL_Surface* surface) {
  const Uint32 format = surface->format->format;
  return (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) &&
         surface->pitch % 4 == 0;
}

Target SurfaceTarget(SDL_Surface* surface) {
  return {static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4};
}

// The window surface, drawn on directly when it has the drawing area's size and our pixel
// layout (0xXXRRGGBB); otherwise our own frame, scaled into its letterbox when shown.
bool SetUpSurface() {
  const bool keptFrame = KeepLastFrame();
  SDL_Surface* surface = SDL_GetWindowSurface(presenter.window);
  if (!surface) return false;
  const size_t bytes = static_cast<size_t>(surface->pitch) * surface->h;
  MapAllPages(surface->pixels, bytes);
  std::memset(surface->pixels, 0, bytes);  // the bars, once
  if (surface->w == presenter.width && surface->h == presenter.height && HasOurLayout(surface)) {
    presenter.direct = true;
    presenter.canvas.SetTarget(SurfaceTarget(surface));
    if (keptFrame) CopyFrame(OwnFrame(), SurfaceTarget(surface));
    presenter.buffer = {};
    return true;
  }
  if (!keptFrame) UseOwnBuffer();
  presenter.canvas.SetTarget(OwnFrame());
  presenter.letterbox = Letterbox(surface->w, surface->h, presenter.width, presenter.height);
  presenter.scaler.Prepare(presenter.width, presenter.height, presenter.letterbox.width,
                           presenter.letterbox.height);
  if (HasOurLayout(surface)) return true;
  presenter.scaled.assign(
      static_cast<size_t>(presenter.letterbox.width) * presenter.letterbox.height, 0);
  presenter.scaledSurface = SDL_CreateRGBSurfaceWithFormatFrom(
      presenter.scaled.data(), presenter.letterbox.width, presenter.letterbox.height, 32,
      presenter.letterbox.width * 4, SDL_PIXELFORMAT_RGB888);
  return presenter.scaledSurface != nullptr;
}

// The GPU scales: the renderer's logical size keeps the frame's shape, with black bars.
bool SetUpTexture() {
  if (presenter.texture) SDL_DestroyTexture(presenter.texture);
  presenter.texture =
      SDL_CreateTexture(presenter.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                        presenter.width, presenter.height);
  if (!presenter.texture) return false;
  SDL_SetTextureScaleMode(presenter.texture, SDL_ScaleModeLinear);
  SDL_RenderSetLogicalSize(presenter.renderer, presenter.width, presenter.height);
  UseOwnBuffer();
  return true;
}

bool SetUpBuffers() {
  ReleaseWindowSized();
  return presenter.renderer ? SetUpTexture() : SetUpSurface();
}

// Hands the finished frame to the window system.
void HandOver() {
  if (presenter.renderer) {
    SDL_UpdateTexture(presenter.texture, nullptr, presenter.buffer.data(), presenter.width * 4);
    SDL_SetRenderDrawColor(presenter.renderer, 0, 0, 0, 255);
    SDL_RenderClear(presenter.renderer);
    SDL_RenderCopy(presenter.renderer, presenter.texture, nullptr, nullptr);
    SDL_RenderPresent(presenter.renderer);
    return;
  }
  if (!presenter.direct) {
    // The surface the letterbox was worked out for: its size changes only through
    // WindowSizeChanged, which sets everything up anew.
    SDL_Surface* surface = SDL_GetWindowSurface(presenter.window);
    if (!surface) return;
    const Box& box = presenter.letterbox;
    if (box.x + box.width > surface->w || box.y + box.height > surface->h) return;
    if (presenter.scaledSurface) {
      presenter.scaler.Scale(OwnFrame(),
                             {presenter.scaled.data(), box.width, box.height, box.width}, 0, 0);
      SDL_Rect where{box.x, box.y, box.width, box.height};
      SDL_BlitSurface(presenter.scaledSurface, nullptr, surface, &where);
    } else {
      presenter.scaler.Scale(OwnFrame(), SurfaceTarget(surface), box.x, box.y);
    }
  }
  SDL_UpdateWindowSurface(presenter.window);
}

}  // namespace

bool StartPresenting(SDL_Window* window, int width, int height) {
  if (presenter.window != window) {
    StopPresenting();
    presenter.window = window;
  }
  presenter.width = width;
  presenter.height = height;
  if (!presenter.chosen) {
    ChoosePath();
    presenter.chosen = true;
  }
  return SetUpBuffers();
}

void StopPresenting() {
  ReleaseBuffers();
  if (presenter.renderer) SDL_DestroyRenderer(presenter.renderer);
  presenter.renderer = nullptr;
  presenter.canvas.SetTarget({});
  presenter.pacer.reset();
  presenter.window = nullptr;
  presenter.chosen = false;
}

Canvas& FrameCanvas() { return presenter.canvas; }

void ShowLastFrameAgain() {
  if (presenter.window) HandOver();
}

void WindowSizeChanged() {
  // The window surface is made anew at its new size, and the last frame shown in it at once;
  // the texture path scales by itself.
  if (!presenter.window || presenter.renderer) return;
  if (SetUpBuffers()) HandOver();
}

void RestartPacing() {
  if (presenter.pacer) presenter.pacer->Restart();
}

const char* RenderingPathName() { return presenter.pathName.c_str(); }

const FrameTimes& LastFrameTimes() { return presenter.times; }

void SetDrawOnly(bool on) { presenter.drawOnly = on; }

}  // namespace tessarun::sdl

using namespace tessarun::sdl;

int ClearScreen() {
  presenter.canvas.Clear();
  return 0;
}

int PresentFrame() {
  if (!presenter.window) return -1;
  presenter.times.presentEntered = NowNanoseconds();
  presenter.canvas.Finish();
  if (presenter.drawOnly) return 0;
  // A game that never set a screen mode is shown at its first frame.
  ShowWindow();
  presenter.pacer->BeforePresent();
  presenter.times.handOverStarted = NowNanoseconds();
  HandOver();
  presenter.times.handOverEnded = NowNanoseconds();
  presenter.pacer->AfterPresent();
  return 0;
}
