// The pacing probe: the game's own play frame, mid-scroll, on the SDL backend in a real window,
// and the intervals between the frames it presents: their count, median and share under 20 ms,
// each against its goal. tests/e2e/pacing.sh runs it under Xvfb.
//
// Run it from a folder that holds the game's files (img/, sound/, map.csv, collision.csv):
//   tessarun-pacing-probe [play frames, default 900, at least 600]
// Exit status: 0 when every goal is met, 1 when one is not, 2 when it cannot run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The probe keeps its own main: SDL is not to replace it with one of its own (as on Windows).
#define SDL_MAIN_HANDLED
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "percentile.h"
#include "play_scene.h"

namespace {

using bench::Percentile;

const char* Verdict(bool met) { return met ? "met" : "NOT MET"; }

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(600, std::atoi(argv[1])) : 900;
  bench::StartedGame game;
  if (!bench::StartGame(game)) return 2;

  // The first frames after the window is mapped are left out: the pacer settles there.
  const int settle = 60;
  std::vector<double> intervals, drawing, handOver;
  int64_t lastEnd = 0;
  for (int frame = 0; frame < settle + frames && PumpMessages() == 0; ++frame) {
    bench::RunMidScrollFrame(game);
    const auto& times = tessarun::sdl::LastFrameTimes();
    if (frame >= settle) {
      intervals.push_back((times.handOverEnded - lastEnd) / 1e6);
      drawing.push_back((times.presentEntered - lastEnd) / 1e6);
      handOver.push_back((times.handOverEnded - times.handOverStarted) / 1e6);
    }
    lastEnd = times.handOverEnded;
  }
  const char* path = tessarun::sdl::RenderingPathName();
  int windowWidth = 0, windowHeight = 0;
  SDL_GetWindowSize(tessarun::sdl::Window(), &windowWidth, &windowHeight);
  EndPlatform();
  if (intervals.size() < static_cast<size_t>(frames)) {
    std::fprintf(stderr, "pacing probe: the window was closed\n");
    return 2;
  }

  const double median = Percentile(intervals, 0.5);
  const double under20 =
      100.0 * std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms < 20; }) /
      intervals.size();
  const bool enough = intervals.size() >= 600;
  const bool steady = median >= 16.4 && median <= 17.0;
  const bool smooth = under20 >= 99.0;
  std::printf("rendering path: %s, window %dx%d%s\n", path, windowWidth, windowHeight,
              windowWidth == 1920 && windowHeight == 1080 ? "" : " (every frame scaled)");
  std::printf("frames measured:        %zu      goal >= 600             %s\n", intervals.size(),
              Verdict(enough));
  std::printf("median interval:        %.2f ms  goal 16.7 +- 0.3 ms     %s\n", median,
              Verdict(steady));
  std::printf("intervals under 20 ms:  %.1f %%   goal >= 99 %%            %s\n", under20,
              Verdict(smooth));
  std::printf("(99th percentile %.2f ms, longest %.2f ms; drawing %.2f ms and hand-over to the "
              "window system %.2f ms, medians)\n",
              Percentile(intervals, 0.99), Percentile(intervals, 1.0), Percentile(drawing, 0.5),
              Percentile(handOver, 0.5));
  return enough && steady && smooth ? 0 : 1;
}
