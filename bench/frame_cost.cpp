// Frame cost: see frame_cost.h.
#include "frame_cost.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "naive_renderer.h"
#include "platform/pixels/frame_scaler.h"
#include "platform/pixels/window_fit.h"
#include "platform/sdl/backend.h"
#include "play/play_state.h"

namespace bench {

namespace {

constexpr size_t ScreenPixels = 1920 * 1080;

// Keeps each benchmark's median time per iteration, wall and CPU.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal: a reporter of our own does not heed --benchmark_color.
  MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
          run.iterations > 0) {
        realMs[run.run_name.function_name] = run.real_accumulated_time / run.iterations * 1e3;
        cpuMs[run.run_name.function_name] = run.cpu_accumulated_time / run.iterations * 1e3;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> realMs, cpuMs;
};

}  // namespace

FrameCost MeasureFrameCost(StartedGame& game, bool withNaive) {
  // Both buffers touched before timing, so no page is mapped in the loop.
  std::vector<uint32_t> from(ScreenPixels, 0x00336699), to(ScreenPixels, 0);
  benchmark::RegisterBenchmark("FullScreenCopy", [&](benchmark::State& state) {
    for (auto _ : state) {
      std::memcpy(to.data(), from.data(), ScreenPixels * 4);
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
    }
  })->Unit(benchmark::kMillisecond);

  // The game's own play frame, from its ClearScreen to the end of drawing; PresentFrame returns
  // before pacing and hand-over.
  benchmark::RegisterBenchmark("PlayFrame", [&](benchmark::State& state) {
    tessarun::sdl::SetDrawOnly(true);
    for (auto _ : state) {
      RunMidScrollFrame(game);
      benchmark::ClobberMemory();
    }
    tessarun::sdl::SetDrawOnly(false);
  })->Unit(benchmark::kMillisecond);

  // The same frame recorded as the game records every game: what recording costs a frame.
  RunRecorder recorder("bench", std::string(64, '0'), std::string(64, '0'));
  benchmark::RegisterBenchmark("PlayFrameRecorded", [&](benchmark::State& state) {
    tessarun::sdl::SetDrawOnly(true);
    recorder.Begin({});
    for (auto _ : state) {
      RunRecordedMidScrollFrame(game, recorder);
      benchmark::ClobberMemory();
    }
    tessarun::sdl::SetDrawOnly(false);
  })->Unit(benchmark::kMillisecond);

  // The recorder's own work in a frame, alone: the keys read from SDL, appended, and a checkpoint
  // every 60th time. The game is left in play mid-scroll, so nothing ends the recording.
  benchmark::RegisterBenchmark("RecordingAlone", [&](benchmark::State& state) {
    HoldMidScroll();
    recorder.Begin({});
    for (auto _ : state) {
      recorder.BeforeFrame(game.player.Keys());
      recorder.AfterFrame(Play);
      benchmark::ClobberMemory();
    }
  })->Unit(benchmark::kMicrosecond);

  // The same frame, then scaled into the letterbox of a window of another size, as PresentFrame
  // does before its hand-over.
  struct Window {
    int width, height;
    std::string name;
    std::vector<uint32_t> pixels;
    tessarun::pixels::Box box;
    tessarun::pixels::FrameScaler scaler;
  };
  std::vector<std::unique_ptr<Window>> windows;
  for (const auto& [width, height] : {std::pair{1366, 768}, std::pair{2560, 1440}}) {
    auto window = std::make_unique<Window>();
    window->width = width;
    window->height = height;
    window->name = "PlayFrameScaledTo" + std::to_string(width) + "x" + std::to_string(height);
    window->pixels.assign(static_cast<size_t>(width) * height, 0);
    window->box = tessarun::pixels::Letterbox(width, height, 1920, 1080);
    window->scaler.Prepare(1920, 1080, window->box.width, window->box.height);
    Window& w = *window;
    benchmark::RegisterBenchmark(w.name.c_str(), [&](benchmark::State& state) {
      tessarun::sdl::SetDrawOnly(true);
      const tessarun::pixels::Target target{w.pixels.data(), w.width, w.height, w.width};
      for (auto _ : state) {
        RunMidScrollFrame(game);
        w.scaler.Scale(tessarun::sdl::FrameCanvas().GetTarget(), target, w.box.x, w.box.y);
        benchmark::ClobberMemory();
      }
      tessarun::sdl::SetDrawOnly(false);
    })->Unit(benchmark::kMillisecond);
    windows.push_back(std::move(window));
  }

  NaiveRenderer naive;
  const bool naiveLoaded = withNaive && naive.Load();
  if (naiveLoaded) {
    benchmark::RegisterBenchmark("NaiveSdlRenderer", [&](benchmark::State& state) {
      for (auto _ : state) naive.DrawFrame();
    })->Unit(benchmark::kMillisecond);
  }

  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::ClearRegisteredBenchmarks();

  FrameCost cost;
  if (!reporter.realMs.count("FullScreenCopy") || !reporter.realMs.count("PlayFrame")) return cost;
  cost.ok = true;
  cost.copyMs = reporter.realMs["FullScreenCopy"];
  cost.frameMs = reporter.realMs["PlayFrame"];
  cost.copyCpuMs = reporter.cpuMs["FullScreenCopy"];
  cost.frameCpuMs = reporter.cpuMs["PlayFrame"];
  for (const auto& window : windows)
    if (reporter.realMs.count(window->name))
      cost.scaled.push_back({window->width, window->height, reporter.realMs[window->name],
                             reporter.cpuMs[window->name]});
  if (naiveLoaded && reporter.realMs.count("NaiveSdlRenderer"))
    cost.naiveMs = reporter.realMs["NaiveSdlRenderer"];
  return cost;
}

}  // namespace bench
