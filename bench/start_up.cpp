// Start-up of the real game: see start_up.h.
#include "start_up.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "child_process.h"

namespace bench {

namespace {

constexpr int64_t GiveUpAfter = 10'000'000'000;  // nanoseconds

// One launch: the probe's lines, or an empty run when it did not get that far.
StartUpRun LaunchOnce(const std::string& display, const std::string& folder) {
  StartUpRun run;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return run;
  Launch launch;
  launch.program = TESSARUN_GAME_BINARY;
  launch.folder = folder;
  launch.keepOpen = report[1];
  const int64_t launched = NowNanoseconds();
  launch.environment = {"DISPLAY=" + display,
                        std::string("LD_PRELOAD=") + TESSARUN_FIRST_FRAME_PROBE,
                        "TESSARUN_BENCH_REPORT_FD=" + std::to_string(report[1]),
                        "TESSARUN_BENCH_LAUNCHED=" + std::to_string(launched)};
  // A machine without a sound device would skip the music altogether; SDL's dummy device
  // takes it, so its decoding is part of the figure.
  if (!std::getenv("SDL_AUDIODRIVER")) launch.environment.push_back("SDL_AUDIODRIVER=dummy");
  const pid_t pid = StartProcess(launch);
  close(report[1]);
  if (pid <= 0) {
    close(report[0]);
    return run;
  }

  std::string text;
  for (;;) {
    const int64_t left = launched + GiveUpAfter - NowNanoseconds();
    if (left <= 0) break;
    pollfd ready{report[0], POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left / 1'000'000) + 1) <= 0) break;
    char buffer[256];
    const ssize_t got = read(report[0], buffer, sizeof buffer);
    if (got <= 0) break;  // the game ended
    text.append(buffer, static_cast<size_t>(got));
  }
  close(report[0]);
  StopProcess(pid);

  std::istringstream lines(text);
  std::string what;
  while (lines >> what) {
    long long first = 0, second = 0, third = 0;
    if (what == "first-frame" && lines >> first >> second >> third) {
      run.firstFrameMs = first / 1e6;
      run.threadCpuMs = second / 1e6;
      run.processCpuMs = third / 1e6;
    }
    if (what == "title-frame" && lines >> first) run.titleFrameMs = first / 1e6;
    if (what == "music" && lines >> first >> second) {
      run.musicDecodeMs = first / 1e6;
      run.musicDoneMs = second / 1e6;
    }
  }
  return run;
}

}  // namespace

std::vector<StartUpRun> MeasureStartUp(const std::string& display, const std::string& folder,
                                       int runs) {
  LaunchOnce(display, folder);
  std::vector<StartUpRun> measured;
  for (int i = 0; i < runs; ++i) {
    const StartUpRun run = LaunchOnce(display, folder);
    if (run.firstFrameMs >= 0) measured.push_back(run);
  }
  return measured;
}

}  // namespace bench
