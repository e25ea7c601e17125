// GetMillis in the browser: performance.now(), which is monotonic.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "platform/platform.h"

namespace {
const double startTime = emscripten_get_now();
}  // namespace

int GetMillis() {
  // 1 at start, never zero; wraps past 2^31 - 1 back to 0 like the desktop clock.
  const int64_t millis = static_cast<int64_t>(emscripten_get_now() - startTime) + 1;
  return static_cast<int>(millis % (int64_t{1} << 31));
}
