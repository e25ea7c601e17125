// tessarun-verify-bench [FRAMES]: how fast tessarun-replay --verify plays a run, in play frames
// a second. In the working directory (the game's files: map.csv, collision.csv, img/, sound/) it
// records a game of FRAMES play frames (600000 unless given: running, turning, a shot and a
// jump on the start meadow, over and over, then Escape) with the headless game, as the game
// records every game, and a game of 10; then verifies each three times. Prints the medians:
// the long run's frames over its time, and with the short run's time (the start-up: the game's
// pictures decoded for their sizes) taken off. A measurement, not a test: it exits 0 unless a
// run does not verify.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/whole_file.h"
#include "tools/replay/replay.h"
#include "tools/replay/verify.h"

namespace {

// Reset, Enter on the title, play frames that keep the game going, Escape.
std::string Script(int64_t playFrames) {
  constexpr int64_t LoopFrames = 40 + 40 + 1 + 1 + 28;
  std::string script = "-\nEnter\n";
  int64_t left = playFrames - 1;
  for (; left >= LoopFrames; left -= LoopFrames) script += "Right *40\nLeft *40\nSpace\nB\n- *28\n";
  if (left > 0) script += "- *" + std::to_string(left) + "\n";
  return script + "Escape\n";
}

// The run of a game of `playFrames` play frames, recorded headless.
std::string Record(int64_t playFrames) {
  std::string error;
  const std::string file = "/tmp/tessarun-verify-bench.run";
  ReplayWatch watch;
  watch.recordFile = file;
  std::FILE* out = std::fopen("/dev/null", "w");
  RunReplay(*ParseReplayScript(Script(playFrames), error), out, watch);
  std::fclose(out);
  std::string text;
  FileError unread;
  ReadWholeFile(file, text, unread);
  std::remove(file.c_str());
  return text;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Seconds to verify `text`, the median of three; -1 when it does not verify.
double TimeVerify(const std::string& text, std::string& line) {
  std::vector<double> seconds;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    bool verified = false;
    line = VerifyRunText("bench.run", text, verified);
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!verified) return -1;
  }
  return Median(seconds);
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t frames = argc > 1 ? std::atoll(argv[1]) : 600000;
  if (frames < 100) {
    std::fprintf(stderr, "usage: tessarun-verify-bench [FRAMES, at least 100]\n");
    return 2;
  }
  const std::string longRun = Record(frames);
  const std::string shortRun = Record(10);
  std::string longLine, shortLine;
  const double longSeconds = TimeVerify(longRun, longLine);
  const double shortSeconds = TimeVerify(shortRun, shortLine);
  if (longSeconds < 0 || shortSeconds < 0) {
    std::fprintf(stderr, "a run did not verify: %s / %s\n", longLine.c_str(), shortLine.c_str());
    return 1;
  }
  std::printf("run of %lld play frames, %zu bytes: %s\n", static_cast<long long>(frames),
              longRun.size(), longLine.c_str());
  std::printf("verified in %.3f s (median of 3): %.2f million play frames a second\n", longSeconds,
              frames / longSeconds / 1e6);
  std::printf("start-up (a run of 10 frames): %.3f s; without it: %.2f million a second\n",
              shortSeconds, (frames - 10) / std::max(1e-9, longSeconds - shortSeconds) / 1e6);
  return 0;
}
