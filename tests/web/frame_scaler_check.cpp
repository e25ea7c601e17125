// The frame scaler's kernels for WebAssembly's SIMD against its plain kernels, built for node
// by the web build (cmake/web.cmake) and run by tests/web/scaler_test.js: both must give the
// same pixels, byte for byte, at the sizes the page scales to (a phone's, a laptop's, a large
// screen's, shrinking and enlarging) and at odd small ones, for a frame of random pixels. Also
// that the vector kernels are the ones chosen, so the comparison means something.
//
// Prints one line per size, with what each kind of kernel takes for it (the median of 5 runs:
// figures, not checked); exit status 1 when any differs.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/pixels/frame_scaler.h"

using tessarun::pixels::FrameScaler;

namespace {

// The median time of 5 scalings, in milliseconds.
double Millis(FrameScaler& scaler, const tessarun::pixels::Target& from,
              const tessarun::pixels::Target& to) {
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    const double start = emscripten_get_now();
    scaler.Scale(from, to, 0, 0);
    times.push_back(emscripten_get_now() - start);
  }
  std::sort(times.begin(), times.end());
  return times[2];
}

}  // namespace

int main() {
  struct Size {
    int sourceWidth, sourceHeight, targetWidth, targetHeight;
    bool vectors;  // whether the vector kernels can take it
  };
  const Size sizes[] = {
      {1920, 1080, 1366, 768, true},   {1920, 1080, 1365, 768, true},
      {1920, 1080, 1387, 780, true},   {1920, 1080, 2080, 1170, true},
      {1920, 1080, 2560, 1440, true},  {1920, 1080, 3840, 2160, true},
      {1920, 1080, 694, 390, true},    {1920, 1080, 1170, 658, true},
      {1920, 1080, 1920, 1080, true},  {1920, 1080, 1000, 562, true},
      {1920, 1080, 100, 57, false},    {40, 30, 9, 7, true},
      {13, 11, 29, 31, true},          {8, 8, 3, 3, false},
  };
  std::mt19937 random(2024);
  int failures = 0;
  for (const Size& size : sizes) {
    std::vector<uint32_t> source(static_cast<size_t>(size.sourceWidth) * size.sourceHeight);
    for (uint32_t& pixel : source) pixel = random();
    const size_t made = static_cast<size_t>(size.targetWidth) * size.targetHeight;
    std::vector<uint32_t> plain(made, 1), vector(made, 2);
    FrameScaler plainScaler(FrameScaler::Kernels::Portable), vectorScaler;
    plainScaler.Prepare(size.sourceWidth, size.sourceHeight, size.targetWidth, size.targetHeight);
    vectorScaler.Prepare(size.sourceWidth, size.sourceHeight, size.targetWidth, size.targetHeight);
    const tessarun::pixels::Target from{source.data(), size.sourceWidth, size.sourceHeight,
                                        size.sourceWidth};
    plainScaler.Scale(from, {plain.data(), size.targetWidth, size.targetHeight, size.targetWidth},
                      0, 0);
    vectorScaler.Scale(from, {vector.data(), size.targetWidth, size.targetHeight, size.targetWidth},
                       0, 0);
    size_t differ = 0;
    for (size_t i = 0; i < made; ++i) differ += plain[i] != vector[i];
    const bool vectors = vectorScaler.ChosenKernels() == FrameScaler::Kernels::Wasm128;
    const bool passed = differ == 0 && vectors == size.vectors;
    const double plainMillis = Millis(
        plainScaler, from, {plain.data(), size.targetWidth, size.targetHeight, size.targetWidth});
    const double vectorMillis = Millis(
        vectorScaler, from, {vector.data(), size.targetWidth, size.targetHeight, size.targetWidth});
    std::printf("%s  %dx%d to %dx%d: %s kernels, %zu of %zu pixels differ from the plain ones "
                "(%.2f ms, plain %.2f ms)\n",
                passed ? "ok  " : "FAIL", size.sourceWidth, size.sourceHeight, size.targetWidth,
                size.targetHeight, vectors ? "SIMD" : "plain", differ, made, vectorMillis,
                plainMillis);
    failures += passed ? 0 : 1;
  }
  return failures == 0 ? 0 : 1;
}
