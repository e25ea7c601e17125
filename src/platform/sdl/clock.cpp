// Time: the game's millisecond clock, and the monotonic clock and sleep the pacer and the waits
// use. Sleeping is always to an absolute time, so a sleep cut short by a signal just resumes.
#include <time.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace tessarun::sdl {

int64_t NowNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void SleepUntilNanoseconds(int64_t time) {
  const timespec until{static_cast<time_t>(time / 1'000'000'000),
                       static_cast<long>(time % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

namespace {
// The clock starts with the program.
const int64_t startTime = NowNanoseconds();
}  // namespace

}  // namespace tessarun::sdl

int GetMillis() {
  using namespace tessarun::sdl;
  // 1 at start rather than 0, and 2^31 - 1 wraps to 0 after about 24 days: never negative.
  const int64_t millis = (NowNanoseconds() - startTime) / 1'000'000 + 1;
  return static_cast<int>(millis % (int64_t{1} << 31));
}
