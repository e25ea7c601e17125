// Our own small software blitter: draws pictures onto a 32-bit frame buffer (0xXXRRGGBB; the
// top byte is left undefined, the window ignores it, unless the target asks for an opaque frame;
// the blitter never tells red from blue, so a backend whose pictures come in another order of
// the colours, as the browser's in its canvas's R, G, B, A bytes, gets its frame in that order).
// SDL's software renderer costs several
// times a full-screen copy for the game's frame and its GL renderer runs on a software
// rasteriser here, so the drawing is done here, straight into the buffer that is shown.
//
// Every draw is clipped to the frame buffer; one that cannot reach it returns before touching a
// pixel, which matters because the game hands over thousands of cells that lie off-screen.
// No SDL in this file: it is tested and benchmarked alone.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixels/picture.h"

namespace tessarun::pixels {

// The frame buffer drawn on: `pitch` is in pixels.
struct Target {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

class Canvas {
 public:
  // Later draws go to `target`. The scratch space the draws need is sized here, so that no
  // draw allocates. `opaque` gives every pixel drawn or cleared the top byte 0xFF, for a frame
  // shown where the top byte is alpha (the browser's canvas): clears are opaque black, blends
  // opaque, and a picture with transparent pixels drawn without transparency is drawn opaque.
  void SetTarget(const Target& target, bool opaque = false);
  const Target& GetTarget() const { return target_; }

  // All black. Lazy: the clear is only noted, and the next draw clears just what it does not
  // cover itself when it is opaque; what is shown comes out the same as an eager clear.
  void Clear() { clearPending_ = true; }
  // Puts down a clear still pending; call before the frame is shown.
  void Finish();

  // Top-left corner at (x, y), natural size.
  void Draw(const Picture& picture, int64_t x, int64_t y, bool transparent);
  // Covering x1 <= x < x2 and y1 <= y < y2, nearest neighbour. A range given backwards
  // (x2 < x1) draws the picture flipped along that axis, as the corners ask.
  void DrawStretched(const Picture& picture, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                     bool transparent);
  // Centred on (x, y), scaled, turned clockwise on the screen by angle radians, mirrored left
  // to right first when `mirror`. A scale that is not a positive finite number, or that would
  // make the picture larger than any screen by far, draws nothing.
  void DrawScaled(const Picture& picture, double x, double y, double scale, double angle,
                  bool transparent, bool mirror);

 private:
  struct Rect {
    int64_t left, top, right, bottom;
    bool Empty() const { return left >= right || top >= bottom; }
  };
  Rect Clip(Rect rect) const;
  void Fill(const Rect& rect);
  // Before an opaque draw over `covered`: the pending clear of everything else.
  void ClearAround(const Rect& covered);
  void ClearNow();
  void DrawMapped(const Picture& picture, Rect area, bool flipX, bool flipY, bool transparent);
  void DrawTurned(const Picture& picture, double x, double y, double width, double height,
                  double angle, bool transparent, bool mirror);

  Target target_;
  uint32_t top_ = 0;  // ored into what is written: 0xFF000000 for an opaque frame
  bool clearPending_ = false;
  std::vector<int32_t> columnMap_;  // source column of each target column, for stretched draws
};

}  // namespace tessarun::pixels
