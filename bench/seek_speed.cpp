// tessarun-seek-bench [Google Benchmark flags]: how long a seek takes while watching a run
// (tessarun --watch), on the SDL backend as the game runs it. In the working directory (or the
// source tree: the shipped level) it records a 10-minute game, 36,000 frames (running, turning,
// a shot and a jump on the start meadow, over and over, then Escape), through the game's own
// loop and recorder; then times a seek to its last frame: the run played again from its start,
// unseen and silent, and that frame drawn. A seek to the first frame, which draws a frame and
// plays none before it, is timed beside it. The frame is finished in memory and not handed to
// the window system, whose wait for the display's refresh is no part of the seek.
//
// Prints Google Benchmark's table, then the median against the goal (at most 50 ms). A
// measurement, not a test: it exits 0 unless the game or the run cannot be made.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/whole_file.h"
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "play/frame_input.h"
#include "play/keys.h"
#include "private_display.h"
#include "runs/run_file.h"
#include "runs/run_keeping.h"
#include "shell/game.h"
#include "shell/watch.h"

namespace {

constexpr int64_t TenMinutes = 10 * 60 * 60;
constexpr double GoalMs = 50;

// The game's keys frame by frame while the run is recorded: Enter on the Reset and title frames,
// play that keeps the game going, Escape in the last frame.
std::vector<KeySet> TenMinuteGame() {
  std::vector<KeySet> keys(2, {GameKey::Enter});
  const std::pair<KeySet, int> loop[] = {{{GameKey::Right}, 40},
                                         {{GameKey::Left}, 40},
                                         {{GameKey::Space}, 1},
                                         {{GameKey::B}, 1},
                                         {{}, 28}};
  while (static_cast<int64_t>(keys.size()) < TenMinutes - 1)
    for (const auto& [held, frames] : loop)
      for (int i = 0; i < frames && static_cast<int64_t>(keys.size()) < TenMinutes - 1; ++i)
        keys.push_back(held);
  keys.push_back({GameKey::Escape});
  return keys;
}

// The keys played through the game's loop as fast as it goes: unseen, unheard, no waiting.
class Scripted final : public FrameInput {
 public:
  explicit Scripted(std::vector<KeySet> keys) : keys_(std::move(keys)) {}
  bool NextFrame() override { return played_ < Frames(); }
  KeySet Keys() override {
    return played_ < Frames() ? keys_[static_cast<size_t>(played_)] : KeySet{};
  }
  int Millis() override { return static_cast<int>(1 + played_ * 1000 / 60); }
  bool Wait(int) override { return true; }
  bool Seen() const override { return false; }
  bool Heard() const override { return false; }
  void ShowFrame() override { ++played_; }

 private:
  int64_t Frames() const { return static_cast<int64_t>(keys_.size()); }
  std::vector<KeySet> keys_;
  int64_t played_ = 0;
};

// The game recorded as the game records every game, to `file`.
std::optional<Run> Record(Level& level, const std::string& file) {
  Scripted script(TenMinuteGame());
  PlayGames(level, RunKeeping{"", file}, script);
  std::string text;
  FileError error;
  if (!ReadWholeFile(file, text, error)) {
    std::fprintf(stderr, "tessarun-seek-bench: the game kept no run: %s\n", error.reason.c_str());
    return std::nullopt;
  }
  std::remove(file.c_str());
  RunProblem problem;
  std::optional<Run> run = ReadRun(text, problem);
  if (!run) std::fprintf(stderr, "%s\n", RunProblemText(file, problem).c_str());
  return run;
}

Level* level = nullptr;
const Run* run = nullptr;

void BM_SeekToTheEnd(benchmark::State& state) {
  for (auto _ : state) ShowRunFrame(*run, *level, run->Frames());
  state.counters["frames"] = static_cast<double>(run->Frames());
  state.counters["frames/s"] = benchmark::Counter(
      static_cast<double>(run->Frames()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SeekToTheEnd)->Unit(benchmark::kMillisecond);

void BM_SeekToTheStart(benchmark::State& state) {
  for (auto _ : state) ShowRunFrame(*run, *level, 1);
}
BENCHMARK(BM_SeekToTheStart)->Unit(benchmark::kMillisecond);

// Milliseconds for a seek to `frame`, the median of `times`.
double MedianSeekMs(int64_t frame, int times) {
  std::vector<double> ms;
  for (int i = 0; i < times; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ShowRunFrame(*run, *level, frame);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments{argv[0]};
  std::string defaults[] = {"--benchmark_repetitions=5", "--benchmark_min_time=0.5",
                            "--benchmark_report_aggregates_only=true"};
  for (std::string& flag : defaults) arguments.push_back(flag.data());
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 2;

  if (access("map.csv", R_OK) != 0 && chdir(TESSARUN_SOURCE_DIR) != 0) {
    std::fprintf(stderr, "tessarun-seek-bench: no map.csv here or in %s\n", TESSARUN_SOURCE_DIR);
    return 1;
  }
  bench::PrivateDisplay display;
  if (display.Started())
    setenv("DISPLAY", display.Name().c_str(), 1);
  else
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);

  SetWindowTitle("Tessarun");
  const auto open = [] { return OpenLevel("", Level::IgnoreSaves); };
  return StartGame({}, open, [](Level& started) {
    const std::optional<Run> recorded = Record(started, "/tmp/tessarun-seek-bench.run");
    if (!recorded) return 1;
    level = &started;
    run = &*recorded;
    std::printf("run: %lld frames, %s\n", static_cast<long long>(run->Frames()),
                RunResultText(run->result).c_str());
    tessarun::sdl::SetDrawOnly(true);
    benchmark::RunSpecifiedBenchmarks();
    const double end = MedianSeekMs(run->Frames(), 9), start = MedianSeekMs(1, 9);
    tessarun::sdl::SetDrawOnly(false);
    std::printf(
        "seek to the end of a 10-minute run (%lld frames): %.1f ms, median of 9 (a seek "
        "to its first frame: %.1f ms)   goal <= %.0f ms   %s\n",
        static_cast<long long>(run->Frames()), end, start, GoalMs,
        end <= GoalMs ? "met" : "NOT MET");
    benchmark::Shutdown();
    return 0;
  });
}
