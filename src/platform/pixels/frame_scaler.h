// Scales the finished 1920 x 1080 frame into a rectangle of a window of another size (a laptop
// screen, a resized window, a 1440p or 4K display in fullscreen).
//
// Each target pixel is the average of the source area it covers, weighted by how much of each
// source pixel falls inside it (a box filter with fractional coverage), axis by axis. Going down,
// no source row or column is ever dropped, so one-pixel lines and small text stay visible; going
// up, the same rule gives whole-pixel copies with blending only where a target pixel straddles
// two source pixels, so pixel art stays sharp (exactly 2x is pure pixel doubling, 1x a copy).
//
// The frame is scaled every frame, so the cost matters as much as the look: all tables, scratch
// rows and the helper thread are made in Prepare, and Scale runs two separable passes row by row
// through a few rows of scratch that stay in the cache. The vector kernels are written once
// (frame_kernels.inc) and made for AVX-512, AVX2 and SSE2, chosen at run time by what the
// processor has, and for WebAssembly's 128-bit SIMD in a browser; plain C++ takes what they
// cannot (frames narrower than two vectors, sums taken whole) and processors without any of
// them. Optionally on two threads where there are two cores. Every kernel does the same integer
// arithmetic, so the result does not depend on the processor or the threads. No SDL in this file.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/pixels/canvas.h"

namespace tessarun::pixels {

class FrameScaler {
 public:
  // The instruction sets a scaler can use. Auto takes the best the processor has; the others are
  // for tests and benchmarks, and fall back to Portable where the processor lacks them.
  // Portable is SSE2, which every x86-64 processor has, and plain C++ on other processors and in
  // a browser. Wasm128 is WebAssembly's 128-bit SIMD, in a browser (a build with -msimd128).
  enum class Kernels { Auto, Portable, Avx2, Avx512, Wasm128 };
  // Which axis is scaled first. Auto picks the order with less work (usually vertical first when
  // making the frame smaller, horizontal first when making it larger); the others are for tests
  // and benchmarks.
  enum class Order { Auto, VerticalFirst, HorizontalFirst };

  // `threads` 2 lets a second thread make part of each frame, on machines with a second core
  // and frames large enough to be worth it; 1 (the default, and what the game uses) keeps all
  // of it on the calling thread. In a warm benchmark two threads nearly halve the time, but in
  // the real game on two cores the second thread competes with the X server that takes the
  // frame: more CPU per frame (2.0-2.6 ms against 1.9) and later frames (98.7 % under 20 ms
  // against 100 %), measured with tests/e2e/cpu_per_frame.sh and pacing.sh at 1366 x 768.
  explicit FrameScaler(Kernels kernels = Kernels::Auto, Order order = Order::Auto, int threads = 1);
  ~FrameScaler();
  FrameScaler(const FrameScaler&) = delete;
  FrameScaler& operator=(const FrameScaler&) = delete;

  // Makes the tables for scaling a sourceWidth x sourceHeight frame to targetWidth x targetHeight.
  // All allocation happens here; Scale never allocates. A size below 1 prepares nothing, and
  // Scale then does nothing.
  void Prepare(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

  // Scales all of `source` (the prepared source size) into target at (x, y), covering the
  // prepared target size there; the caller guarantees the rectangle lies inside `target`. No
  // allocation. A source of another size than prepared is not drawn.
  void Scale(const Target& source, const Target& target, int x, int y);

  // What Prepare chose, for tests and benchmarks.
  Kernels ChosenKernels() const { return chosenKernels_; }
  Order ChosenOrder() const { return chosenOrder_; }
  int ChosenThreads() const { return chosenThreads_; }

 private:
  struct Plan;   // the tables and scratch rows Prepare makes
  class Helper;  // the second thread

  Kernels kernels_;
  Order order_;
  int threads_;
  Kernels chosenKernels_ = Kernels::Portable;
  Order chosenOrder_ = Order::VerticalFirst;
  int chosenThreads_ = 1;
  std::unique_ptr<Plan> plan_;
  std::unique_ptr<Helper> helper_;  // made by the first Prepare that shares a frame
};

}  // namespace tessarun::pixels
