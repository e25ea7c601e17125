// Text in the browser: the canvas draws the line in the font the page ships (IPAGothic, loaded
// by the page as the family "TessarunText" while the game starts; the browser's monospace until
// it is there, or when it cannot be loaded), and its smoothed edges are made hard here: a pixel
// at least half covered is ink, any other is left out, for the same unsmoothed look as on the
// desktop.
//
// A line is rendered once and kept as a picture (text_lines.h), so a frame that draws the same
// lines as the last one calls no JavaScript.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/pixels/text_lines.h"
#include "platform/platform.h"
#include "platform/web/backend.h"

namespace tessarun::web {

namespace {

// The size before the game sets one, as on the desktop.
constexpr int DefaultTextSize = 16;
// Coverage from which a pixel is ink.
constexpr uint8_t InkFrom = 128;

struct TextState {
  int size = DefaultTextSize;
  int fontGeneration = 0;  // the page's count of fonts loaded when the lines were rendered
  TextLines lines;
};

TextState text;

// White text on nothing, its RGBA bytes in memory from malloc (the caller frees them); the
// line's height is the font's ascent and descent, like a desktop font's line. 0 for a line
// with nothing to draw.
// Counts up when the page's font arrives: lines rendered before are in another font.
EM_JS(int, FontGeneration, (), { return Module['fontGeneration'] || 0; });

EM_JS(uint8_t*, RenderInBrowser, (const char* line, int size, int* width, int* height), {
  const words = UTF8ToString(line);
  const canvas = Module['textCanvas'] || (Module['textCanvas'] = document.createElement('canvas'));
  let context = canvas.getContext('2d', {willReadFrequently : true});
  const font = size + 'px TessarunText, monospace';
  context.font = font;
  const metrics = context.measureText(words);
  const ascent = Math.ceil(metrics.fontBoundingBoxAscent || size * 0.88);
  const descent = Math.ceil(metrics.fontBoundingBoxDescent || size * 0.12);
  const w = Math.ceil(metrics.width);
  const h = ascent + descent;
  if (w <= 0 || h <= 0) return 0;
  canvas.width = w;  // a new size clears the canvas and its settings
  canvas.height = h;
  context.font = font;
  context.textBaseline = 'alphabetic';
  context.fillStyle = '#fff';
  context.fillText(words, 0, ascent);
  const pixels = context.getImageData(0, 0, w, h).data;
  const memory = _malloc(pixels.length);
  if (!memory) return 0;
  HEAPU8.set(pixels, memory);
  HEAP32[width >> 2] = w;
  HEAP32[height >> 2] = h;
  return memory;
});

std::optional<Picture> Render(const char* line, int size, Color color) {
  int width = 0, height = 0;
  uint8_t* rgba = RenderInBrowser(line, size, &width, &height);
  if (!rgba) return std::nullopt;
  auto pixels = std::make_shared<Pixels>(static_cast<size_t>(width) * height);
  const uint32_t ink = CanvasPixel(color >> 16, color >> 8, color, 255);
  for (size_t i = 0; i < pixels->size(); ++i) (*pixels)[i] = rgba[i * 4 + 3] >= InkFrom ? ink : 0;
  std::free(rgba);
  return WholePicture(Sheet{std::move(pixels), width, height});
}

const Picture* CachedLine(const char* line, int size, Color color) {
  const int generation = FontGeneration();
  if (generation != text.fontGeneration) {
    text.lines.Clear();
    text.fontGeneration = generation;
  }
  return text.lines.Find(line, size, color, [&] { return Render(line, size, color); });
}

}  // namespace

}  // namespace tessarun::web

using namespace tessarun::web;

int SetTextSize(int pixels) {
  if (pixels <= 0) return -1;
  text.size = pixels;
  return 0;
}

// A frame drawn at half its size has its lines rendered at half the size, not halved, so
// that they stay as sharp as the font can make them.
int DrawText(int x, int y, const char* line, Color color) {
  if (!line) return -1;
  const bool half = DrawingAtHalfSize();
  const int size = half ? std::max(1, text.size / 2) : text.size;
  if (const Picture* picture = CachedLine(line, size, color))
    FrameCanvas().Draw(*picture, half ? Half(x) : x, half ? Half(y) : y, true);
  return 0;
}

int DrawTextFormat(int x, int y, Color color, const char* format, int value) {
  if (!format) return -1;
  char line[256];
  FormatLine(line, format, value);
  return DrawText(x, y, line, color);
}
