// The game's millisecond clock, on the backend's monotonic clock (system_*.cpp).
#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace {
// The clock starts with the program.
const int64_t startTime = tessarun::sdl::NowNanoseconds();
}  // namespace

int GetMillis() {
  // 1 at start rather than 0, and 2^31 - 1 wraps to 0 after about 24 days: never negative.
  const int64_t millis = (tessarun::sdl::NowNanoseconds() - startTime) / 1'000'000 + 1;
  return static_cast<int>(millis % (int64_t{1} << 31));
}
