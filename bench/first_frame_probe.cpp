// Preloaded (LD_PRELOAD) into the real game by tessarun-bench, to time its start-up from the
// outside without changing it. It wraps the calls that hand a frame to the window system and
// the one that decodes the music, and reports on a pipe, in nanoseconds since the moment the
// bench launched the game (TESSARUN_BENCH_LAUNCHED):
//   first-frame T C P  the first frame handed over (the black Reset frame), with the CPU time
//                    the game's thread (C) and the whole process (P) had used by then
//   title-frame T    the second (the title picture, the first to wait for a decoded picture)
//   music D T        the MP3 decoded in D, done at T
// Once the title is shown and the music decoded, the game is ended: the measurement is over.
// A game without sound (no device) is ended half a second into the title.
#include <SDL.h>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct Mix_Chunk;

namespace {

int64_t Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

int64_t CpuTime(clockid_t clock) {
  timespec used;
  clock_gettime(clock, &used);
  return int64_t{used.tv_sec} * 1'000'000'000 + used.tv_nsec;
}

int64_t Launched() {
  const char* value = std::getenv("TESSARUN_BENCH_LAUNCHED");
  return value ? std::strtoll(value, nullptr, 10) : 0;
}

void Report(const char* line) {
  const char* fd = std::getenv("TESSARUN_BENCH_REPORT_FD");
  if (!fd) return;
  const ssize_t written = write(std::atoi(fd), line, std::strlen(line));
  (void)written;
}

std::atomic<int> framesShown{0};
std::atomic<bool> musicAsked{false};
std::atomic<bool> musicDecoded{false};

void EndWhenDone() {
  // The music is decoded on a thread of its own, which may not have begun by the second frame.
  const int frames = framesShown;
  if (frames >= 2 && (musicDecoded || (!musicAsked && frames >= 32))) _exit(0);
}

void FrameShown() {
  const int64_t at = Now() - Launched();
  const int frame = ++framesShown;
  char line[96];
  if (frame == 1)
    std::snprintf(line, sizeof line, "first-frame %lld %lld %lld\n", static_cast<long long>(at),
                  static_cast<long long>(CpuTime(CLOCK_THREAD_CPUTIME_ID)),
                  static_cast<long long>(CpuTime(CLOCK_PROCESS_CPUTIME_ID)));
  if (frame == 2) std::snprintf(line, sizeof line, "title-frame %lld\n", static_cast<long long>(at));
  if (frame <= 2) Report(line);
  EndWhenDone();
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int SDL_UpdateWindowSurface(SDL_Window* window) {
  static const auto real = Real<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  const int result = real(window);
  FrameShown();
  return result;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto real = Real<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  real(renderer);
  FrameShown();
}

Mix_Chunk* Mix_LoadWAV(const char* file) {
  static const auto real = Real<Mix_Chunk* (*)(const char*)>("Mix_LoadWAV");
  musicAsked = true;
  const int64_t start = Now();
  Mix_Chunk* chunk = real(file);
  const int64_t end = Now();
  char line[96];
  std::snprintf(line, sizeof line, "music %lld %lld\n", static_cast<long long>(end - start),
                static_cast<long long>(end - Launched()));
  Report(line);
  musicDecoded = true;
  EndWhenDone();
  return chunk;
}

}  // extern "C"
