// The pacing probe: runs the game's own frames on the SDL backend in a real window and prints
// what a player's machine would feel: which rendering path was chosen, how long start-up took
// to the first presented frame, the interval between presented frames (median, 99th percentile,
// share under 20 ms), what a frame costs to draw and to hand over, CPU used, and heap
// allocations per steady-state frame of the play, title and end screens.
//
// Run it from a folder that holds the game's files (img/, sound/, map.csv, collision.csv):
//   tessarun_pacing_probe [play frames, default 900]
// Under Xvfb, tests/e2e/pacing.sh does that for you.
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "play/play_frame.h"
#include "play/play_state.h"
#include "shell/assets.h"
#include "shell/screens.h"
#include "stage/collision_map.h"
#include "stage/tile_map.h"

// --- Counting heap allocations on the game's thread ---
// Every allocation in the process goes through malloc, calloc, realloc or one of the aligned
// ones, C++ new included; these count them, then hand over to glibc's own.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {
pthread_t gameThread;
bool counting = false;
std::atomic<long> allocations{0};
// Those made inside the window system's libraries while a frame is handed over (Xlib's XSync
// allocates for its reply), counted apart: they are not the game's nor ours to remove.
std::atomic<long> windowSystemAllocations{0};
void Count() {
  if (!counting || !pthread_equal(pthread_self(), gameThread)) return;
  const auto& times = tessarun::sdl::LastFrameTimes();
  if (times.handOverStarted > times.handOverEnded)
    windowSystemAllocations.fetch_add(1);
  else
    allocations.fetch_add(1);
}
}  // namespace

extern "C" {
void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}
void* realloc(void* memory, size_t size) {
  Count();
  return __libc_realloc(memory, size);
}
void* memalign(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** memory, size_t alignment, size_t size) {
  Count();
  *memory = __libc_memalign(alignment, size);
  return *memory ? 0 : 12;
}
}

namespace {

using tessarun::sdl::LastFrameTimes;
using tessarun::sdl::NowNanoseconds;

// Milliseconds from the process's start (as the kernel recorded it) to now.
double MillisSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Field 22, counted after the command name in parentheses.
  size_t at = text.rfind(')');
  for (int field = 2; field < 22 && at != std::string::npos; ++field) at = text.find(' ', at + 1);
  const double startTicks = std::strtod(text.c_str() + at + 1, nullptr);
  timespec now;
  clock_gettime(CLOCK_BOOTTIME, &now);
  return (now.tv_sec + now.tv_nsec / 1e9) * 1e3 - startTicks * 1e3 / sysconf(_SC_CLK_TCK);
}

double CpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(share * values.size()));
  return values[index];
}

struct Allocations {
  double ours;           // per frame, outside the hand-over
  double windowSystem;   // per frame, inside it
};

// Allocations per frame over `frames` frames of `frame`, after a few to settle.
template <typename Frame>
Allocations AllocationsPerFrame(int frames, Frame frame) {
  for (int i = 0; i < 30 && PumpMessages() == 0; ++i) frame();
  allocations = 0;
  windowSystemAllocations = 0;
  counting = true;
  for (int i = 0; i < frames && PumpMessages() == 0; ++i) frame();
  counting = false;
  return {static_cast<double>(allocations) / frames,
          static_cast<double>(windowSystemAllocations) / frames};
}

}  // namespace

int main(int argc, char** argv) {
  gameThread = pthread_self();
  const int frames = argc > 1 ? std::max(60, std::atoi(argv[1])) : 900;

  // Start-up as the game does it, to the first presented frame (the black Reset frame).
  SetWindowed(1);
  SetWindowTitle("Tessarun");
  if (InitPlatform() != 0) {
    std::fprintf(stderr, "pacing probe: cannot start: %s\n", PlatformError());
    return 1;
  }
  SetScreenMode(1920, 1080, 32, 60);
  DrawToBackBuffer();
  TileMap tileMap;
  CollisionMap collisionMap;
  LoadAssets();
  ResetFrame();
  const double startUp = MillisSinceProcessStart();

  // Play frames mid-scroll, the player standing; the state is put back before each frame so
  // that nothing ends the game while it is measured.
  const int settle = 60;
  std::vector<double> intervals, drawing, handOver;
  const double cpuBefore = CpuSeconds();
  const int64_t wallBefore = NowNanoseconds();
  int64_t lastEnd = 0;
  for (int frame = 0; frame < settle + frames && PumpMessages() == 0; ++frame) {
    gameState = Play;
    scrollX = -1210;
    bgX = -363;
    RunPlayFrame(tileMap, collisionMap);
    const auto& times = LastFrameTimes();
    if (frame >= settle) {
      intervals.push_back((times.handOverEnded - lastEnd) / 1e6);
      drawing.push_back((times.presentEntered - lastEnd) / 1e6);
      handOver.push_back((times.handOverEnded - times.handOverStarted) / 1e6);
    }
    lastEnd = times.handOverEnded;
  }
  const double cpu = CpuSeconds() - cpuBefore;
  const double wall = (NowNanoseconds() - wallBefore) / 1e9;
  if (intervals.empty()) {
    std::fprintf(stderr, "pacing probe: the window was closed\n");
    return 1;
  }

  const Allocations play = AllocationsPerFrame(300, [&] {
    gameState = Play;
    RunPlayFrame(tileMap, collisionMap);
  });
  const Allocations title = AllocationsPerFrame(120, [] {
    gameState = Title;
    TitleFrame();
  });
  const Allocations end = AllocationsPerFrame(120, [] {
    gameState = Lose;
    LoseFrame();
  });

  const auto under20 = std::count_if(intervals.begin(), intervals.end(),
                                     [](double interval) { return interval < 20.0; });
  std::printf("rendering path: %s\n", tessarun::sdl::RenderingPathName());
  std::printf("start-up to first presented frame: %.0f ms (kernel clock, 10 ms steps)\n", startUp);
  std::printf("frame interval over %zu play frames: median %.2f ms, 99th percentile %.2f ms, "
              "max %.2f ms, %.1f %% under 20 ms\n",
              intervals.size(), Percentile(intervals, 0.5), Percentile(intervals, 0.99),
              Percentile(intervals, 1.0), 100.0 * under20 / intervals.size());
  std::printf("drawing a play frame: median %.2f ms; hand-over to the window system: median "
              "%.2f ms\n",
              Percentile(drawing, 0.5), Percentile(handOver, 0.5));
  std::printf("CPU used: %.0f %% of one core\n", 100.0 * cpu / wall);
  std::printf("heap allocations per frame, game and backend: play %.2f, title %.2f, end screen "
              "%.2f\n",
              play.ours, title.ours, end.ours);
  std::printf("heap allocations per frame inside the window system's hand-over: play %.2f, "
              "title %.2f, end screen %.2f\n",
              play.windowSystem, title.windowSystem, end.windowSystem);
  EndPlatform();
  return 0;
}
