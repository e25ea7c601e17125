// The frame in the browser: our blitter draws into a frame buffer in wasm memory; PresentFrame
// turns it into the canvas's RGBA bytes, puts it on the canvas and waits for the browser's next
// animation frame, which holds the game to the display's refresh (60 a second on most screens).
// The browser scales the canvas to the page (smoothly, letterboxed by the page's style).
//
// Each presented frame is timed for the page's measurements (Module.frameStats): when the
// animation frame came, how long the game worked between two frames (wasm time, the conversion
// included) and how long the canvas took the picture.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/web/backend.h"

namespace tessarun::web {

namespace {

struct Presenter {
  Pixels frame;                // what the blitter draws, 0xXXRRGGBB
  std::vector<uint32_t> rgba;  // what the canvas takes: R, G, B, A bytes
  Canvas canvas;
  int width = 0;
  int height = 0;
};

Presenter presenter;

EM_JS(void, SizeCanvas, (int width, int height), {
  const canvas = document.getElementById('game');
  canvas.width = width;
  canvas.height = height;
  Module['frameStats'] = {frameTimes : [], workMillis : [], putMillis : [], kept : 36000};
});

// Puts the frame on the canvas, then waits for the next animation frame.
EM_ASYNC_JS(void, ShowFrame, (const uint8_t* rgba, int width, int height), {
  const stats = Module['frameStats'];
  const entered = performance.now();
  const keep = (list, value) => {
    list.push(value);
    if (list.length > stats.kept) list.splice(0, list.length - stats.kept);
  };
  if (stats.resumed !== undefined) keep(stats.workMillis, entered - stats.resumed);
  const context = document.getElementById('game').getContext('2d', {alpha : false});
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  context.putImageData(new ImageData(pixels, width, height), 0, 0);
  keep(stats.putMillis, performance.now() - entered);
  const frameTime = await new Promise(resolve => requestAnimationFrame(resolve));
  keep(stats.frameTimes, frameTime);
  if (!Module['firstFrameShown']) {
    Module['firstFrameShown'] = frameTime;
    if (Module['onFirstFrame']) Module['onFirstFrame']();
  }
  stats.resumed = performance.now();
});

// 0xXXRRGGBB words to R, G, B, 255 bytes (a little-endian word 0xFFBBGGRR): a loop the
// compiler turns into vector code.
void ToRgba(const uint32_t* from, uint32_t* to, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t pixel = from[i];
    to[i] = 0xFF000000u | ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
  }
}

}  // namespace

Canvas& FrameCanvas() { return presenter.canvas; }

}  // namespace tessarun::web

using namespace tessarun::web;

int SetScreenMode(int width, int height, int, int) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return -1;
  presenter.width = width;
  presenter.height = height;
  presenter.frame = Pixels(static_cast<size_t>(width) * height, 0);
  presenter.rgba.assign(static_cast<size_t>(width) * height, 0xFF000000u);
  presenter.canvas.SetTarget({presenter.frame.data(), width, height, width});
  SizeCanvas(width, height);
  return 0;
}

int ClearScreen() {
  presenter.canvas.Clear();
  return 0;
}

int PresentFrame() {
  if (presenter.width == 0) return -1;
  presenter.canvas.Finish();
  ToRgba(presenter.frame.data(), presenter.rgba.data(), presenter.rgba.size());
  ShowFrame(reinterpret_cast<const uint8_t*>(presenter.rgba.data()), presenter.width,
            presenter.height);
  DecodeNextPicture();
  return 0;
}
