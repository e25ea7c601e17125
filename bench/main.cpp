// tessarun-bench: measures the game's performance goals on this machine and prints each figure
// beside its goal (docs/performance.md has the figures and what they mean).
//
//   1  frame cost: a play frame at 1920 x 1080, the shipped level and pictures, mid-scroll,
//      drawn by the SDL backend up to the hand-over to the window system, in full-screen
//      memory copies measured in the same run (goal <= 2.5), and SDL's naive renderer path;
//   3  heap allocations per steady frame of play, title and end screen (goal 0), those inside
//      the window system's hand-over counted apart;
//   4  start-up of the real game binary in a real window, launch to first presented frame,
//      median of several launches (goal <= 300 ms);
//   5  play frames a second of the headless replay tool (goal >= 100,000).
// Goal 2, pacing in a real window, is tests/e2e/pacing.sh.
//
// Run from the project's root (or anywhere: it falls back on the source tree's files):
//   build/bench/tessarun-bench [--goals=1345] [--launches=N] [--replay-frames=N]
//                              [--no-naive] [Google Benchmark flags]
// It starts its own Xvfb for the real windows when Xvfb is installed. Timing figures depend on
// the machine's load: they are printed with the load average, and nothing fails on them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "allocations.h"
#include "frame_cost.h"
#include "headless_speed.h"
#include "percentile.h"
#include "platform/platform.h"
#include "play/play_state.h"
#include "play_scene.h"
#include "private_display.h"
#include "shell/screens.h"
#include "start_up.h"

namespace {

struct Options {
  std::string goals = "1345";
  int launches = 7;
  int64_t replayFrames = 1'000'000;
  bool naive = true;
};

bool Wants(const Options& options, char goal) {
  return options.goals.find(goal) != std::string::npos;
}

std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

const char* Verdict(bool met) { return met ? "met" : "NOT MET"; }

// The game's files: the working directory's, else the source tree's.
bool GoToGameFolder() {
  for (const char* folder : {".", TESSARUN_SOURCE_DIR}) {
    const std::string path = folder;
    if (access((path + "/map.csv").c_str(), R_OK) == 0 &&
        access((path + "/img/tiled.png").c_str(), R_OK) == 0 && chdir(folder) == 0)
      return true;
  }
  return false;
}

struct FrameAllocations {
  double play = -1, title = -1, end = -1;                 // per frame, ours
  double playWindow = 0, titleWindow = 0, endWindow = 0;  // per frame, in the hand-over
};

// Allocations per frame over `frames` full frames (drawn, paced, handed over), after some to
// settle: the first draw of a picture waits for its decoding, a new text line is rendered once.
template <typename Frame>
std::pair<double, double> AllocationsPerFrame(int frames, Frame frame) {
  for (int i = 0; i < 60 && PumpMessages() == 0; ++i) frame();
  bench::StartCounting();
  int run = 0;
  for (; run < frames && PumpMessages() == 0; ++run) frame();
  const bench::AllocationCount count = bench::StopCounting();
  if (run == 0) return {-1, -1};
  return {static_cast<double>(count.ours) / run, static_cast<double>(count.windowSystem) / run};
}

bool CounterSeesAllocations() {
  bench::StartCounting();
  auto probe = std::make_unique<volatile int>(1);
  const bench::AllocationCount count = bench::StopCounting();
  return probe && count.ours >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Defaults for Google Benchmark, which flags given on the command line override: medians of
  // repetitions, interleaved at random.
  std::vector<char*> arguments{argv[0]};
  std::string defaults[] = {"--benchmark_repetitions=9", "--benchmark_min_time=0.2",
                            "--benchmark_enable_random_interleaving=true",
                            "--benchmark_report_aggregates_only=true"};
  for (std::string& flag : defaults) arguments.push_back(flag.data());
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());

  Options options;
  for (int i = 1; i < count; ++i) {
    const std::string flag = arguments[static_cast<size_t>(i)];
    auto value = [&](const char* name) -> const char* {
      const size_t length = std::strlen(name);
      return flag.compare(0, length, name) == 0 ? arguments[static_cast<size_t>(i)] + length
                                                : nullptr;
    };
    if (const char* goals = value("--goals=")) {
      options.goals = goals;
    } else if (const char* launches = value("--launches=")) {
      options.launches = std::max(1, std::atoi(launches));
    } else if (const char* frames = value("--replay-frames=")) {
      options.replayFrames = std::max<int64_t>(1000, std::atoll(frames));
    } else if (flag == "--no-naive") {
      options.naive = false;
    } else {
      std::fprintf(stderr,
                   "usage: tessarun-bench [--goals=1345] [--launches=N] [--replay-frames=N] "
                   "[--no-naive] [Google Benchmark flags]\n");
      return 2;
    }
  }

  if (!GoToGameFolder()) {
    std::fprintf(stderr, "tessarun-bench: no map.csv and img/ here or in %s\n",
                 TESSARUN_SOURCE_DIR);
    return 1;
  }
  const std::string folder = std::filesystem::current_path().string();
  std::printf("machine: %ld cores, load average %s (1, 5, 15 min)\n", sysconf(_SC_NPROCESSORS_ONLN),
              LoadAverage().c_str());
  std::printf("game files: %s\n", folder.c_str());

  // A real X display for the windows: our own Xvfb, else the caller's display.
  bench::PrivateDisplay privateDisplay;
  std::string display;
  if (privateDisplay.Started()) {
    display = privateDisplay.Name();
    std::printf("display: private Xvfb %s, 1920x1080x24\n", display.c_str());
  } else if (const char* callers = std::getenv("DISPLAY")) {
    display = callers;
    std::printf("display: %s (no Xvfb to start one of our own)\n", display.c_str());
  } else {
    std::printf("display: none; drawing on SDL's dummy video driver, start-up not measured\n");
  }
  std::fflush(stdout);

  // --- 4: start-up, before our own window exists ---
  std::vector<bench::StartUpRun> startUp;
  if (Wants(options, '4') && !display.empty()) {
    std::printf("\n== Goal 4: start-up of %s ==\n", TESSARUN_GAME_BINARY);
    startUp = bench::MeasureStartUp(display, folder, options.launches);
    for (const bench::StartUpRun& run : startUp)
      std::printf(
          "  first frame %6.1f ms (CPU: game thread %5.1f ms, process %5.1f ms)   title "
          "shown %6.1f ms   music decoded %6.1f ms (in %.1f ms)\n",
          run.firstFrameMs, run.threadCpuMs, run.processCpuMs, run.titleFrameMs, run.musicDoneMs,
          run.musicDecodeMs);
    std::fflush(stdout);
  }

  // --- 5: headless speed ---
  bench::HeadlessSpeed headless;
  if (Wants(options, '5')) {
    std::printf("\n== Goal 5: headless replay speed of %s ==\n", TESSARUN_REPLAY_BINARY);
    headless = bench::MeasureHeadlessSpeed(folder, options.replayFrames, 3);
    if (headless.ok)
      std::printf("  %lld play frames in %.2f s (median of 3), a 10-frame replay in %.2f s\n",
                  static_cast<long long>(headless.playFrames), headless.seconds,
                  headless.startUpSeconds);
    else
      std::printf("  the replay tool failed\n");
    std::fflush(stdout);
  }

  // --- 1 and 3: the game itself on our backend, in a window of our own ---
  bench::StartedGame game;
  bool started = false;
  if (Wants(options, '1') || Wants(options, '3')) {
    if (display.empty())
      setenv("SDL_VIDEODRIVER", "dummy", 1);
    else
      setenv("DISPLAY", display.c_str(), 1);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    started = bench::StartGame(game);
  }

  FrameAllocations allocations;
  bool counterWorks = false;
  if (started && Wants(options, '3')) {
    std::printf("\n== Goal 3: heap allocations per frame ==\n");
    std::fflush(stdout);
    counterWorks = CounterSeesAllocations();
    std::tie(allocations.play, allocations.playWindow) =
        AllocationsPerFrame(300, [&] { bench::RunMidScrollFrame(game); });
    std::tie(allocations.title, allocations.titleWindow) = AllocationsPerFrame(120, [&] {
      gameState = Title;
      TitleFrame(game.player.Keys(), game.player);
    });
    std::tie(allocations.end, allocations.endWindow) = AllocationsPerFrame(120, [&] {
      gameState = Lose;
      LoseFrame(game.player.Keys(), game.player);
    });
    std::printf("  game and backend: play %.2f, title %.2f, end screen %.2f\n", allocations.play,
                allocations.title, allocations.end);
    std::printf(
        "  inside the hand-over to the window system: play %.2f, title %.2f, end "
        "screen %.2f\n",
        allocations.playWindow, allocations.titleWindow, allocations.endWindow);
    if (!counterWorks) std::printf("  (the counter saw no allocation where one was made!)\n");
  }

  bench::FrameCost cost;
  if (started && Wants(options, '1')) {
    std::printf("\n== Goal 1: drawing a play frame ==\n");
    std::fflush(stdout);
    cost = bench::MeasureFrameCost(game, options.naive);
  }
  if (started) EndPlatform();

  // --- The goals ---
  std::printf("\n== Goals (load average now %s) ==\n", LoadAverage().c_str());
  if (Wants(options, '1')) {
    if (cost.ok) {
      const double copies = cost.frameMs / cost.copyMs;
      std::printf(
          "1 frame cost      %.3f ms = %.2f copies of %.3f ms (CPU time: %.2f)   "
          "goal <= 2.5 copies   %s\n",
          cost.frameMs, copies, cost.copyMs, cost.frameCpuMs / cost.copyCpuMs,
          Verdict(copies <= 2.5));
      for (const bench::ScaledFrameCost& scaled : cost.scaled) {
        const double scaledCopies = scaled.frameMs / cost.copyMs;
        std::printf(
            "                  drawn and scaled to a %dx%d window: %.3f ms = %.2f copies   "
            "goal <= 4 copies   %s\n",
            scaled.windowWidth, scaled.windowHeight, scaled.frameMs, scaledCopies,
            Verdict(scaledCopies <= 4));
      }
      if (cost.naiveMs > 0)
        std::printf("                  SDL's software renderer, naively: %.3f ms = %.2f copies\n",
                    cost.naiveMs, cost.naiveMs / cost.copyMs);
    } else {
      std::printf("1 frame cost      not measured\n");
    }
  }
  std::printf("2 pacing          measured in a real window by tests/e2e/pacing.sh\n");
  if (Wants(options, '3')) {
    if (allocations.play >= 0 && allocations.title >= 0 && allocations.end >= 0 && counterWorks) {
      const bool met = allocations.play == 0 && allocations.title == 0 && allocations.end == 0;
      std::printf(
          "3 allocations     play %.2f, title %.2f, end screen %.2f per frame   goal 0   "
          "%s\n",
          allocations.play, allocations.title, allocations.end, Verdict(met));
      std::printf("                  and inside the window system's hand-over: %.2f, %.2f, %.2f\n",
                  allocations.playWindow, allocations.titleWindow, allocations.endWindow);
    } else {
      std::printf("3 allocations     not measured\n");
    }
  }
  if (Wants(options, '4')) {
    std::vector<double> first, title;
    for (const bench::StartUpRun& run : startUp) {
      first.push_back(run.firstFrameMs);
      title.push_back(run.titleFrameMs);
    }
    if (!first.empty()) {
      const double median = bench::Median(first);
      std::printf(
          "4 start-up        %.0f ms to the first frame, median of %zu launches (title "
          "shown at %.0f ms)   goal <= 300 ms   %s\n",
          median, first.size(), bench::Median(title), Verdict(median <= 300));
    } else {
      std::printf("4 start-up        not measured\n");
    }
  }
  if (Wants(options, '5')) {
    if (headless.ok)
      std::printf(
          "5 headless speed  %.0f play frames/s (%.0f over the whole run, start-up "
          "included)   goal >= 100,000   %s\n",
          headless.steadyFramesPerSecond, headless.framesPerSecond,
          Verdict(headless.steadyFramesPerSecond >= 100'000));
    else
      std::printf("5 headless speed  not measured\n");
  }
  return 0;
}
