// Headless speed: see headless_speed.h.
#include "headless_speed.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "child_process.h"
#include "percentile.h"

namespace bench {

namespace {

// Frames of one pass of the loop below: right and back on the start meadow, a shot, a jump.
constexpr int64_t LoopFrames = 40 + 40 + 1 + 1 + 28;

// Reset, Enter on the title, then play frames that keep the game going.
std::string Script(int64_t playFrames) {
  std::string script = "-\nEnter\n";
  int64_t left = playFrames;
  for (; left >= LoopFrames; left -= LoopFrames)
    script += "Right *40\nLeft *40\nSpace\nB\n- *28\n";
  if (left > 0) script += "- *" + std::to_string(left) + "\n";
  return script;
}

std::string WriteScript(int64_t playFrames) {
  char path[] = "/tmp/tessarun-bench-XXXXXX";
  const int file = mkstemp(path);
  if (file < 0) return "";
  const std::string script = Script(playFrames);
  const bool written = write(file, script.data(), script.size()) ==
                       static_cast<ssize_t>(script.size());
  close(file);
  if (!written) {
    unlink(path);
    return "";
  }
  return path;
}

// Seconds for one replay, or -1 when it failed. The script runs out in play, so the tool
// ends with 0.
double TimeReplay(const std::string& folder, const std::string& script) {
  const int64_t start = NowNanoseconds();
  Launch launch;
  launch.program = TESSARUN_REPLAY_BINARY;
  launch.arguments = {script};
  launch.folder = folder;
  const pid_t pid = StartProcess(launch);
  if (pid <= 0) return -1;
  const Ended ended = WaitForProcess(pid);
  const double seconds = (NowNanoseconds() - start) / 1e9;
  return ended.exitedNormally && ended.exitCode == 0 ? seconds : -1;
}

}  // namespace

HeadlessSpeed MeasureHeadlessSpeed(const std::string& folder, int64_t playFrames, int repeats) {
  HeadlessSpeed speed;
  constexpr int64_t ShortFrames = 10;
  const std::string shortScript = WriteScript(ShortFrames);
  const std::string longScript = WriteScript(playFrames);
  std::vector<double> shortRuns, longRuns;
  for (int i = 0; i < repeats && !shortScript.empty() && !longScript.empty(); ++i) {
    const double shortRun = TimeReplay(folder, shortScript);
    const double longRun = TimeReplay(folder, longScript);
    if (shortRun < 0 || longRun < 0) break;
    shortRuns.push_back(shortRun);
    longRuns.push_back(longRun);
  }
  if (!shortScript.empty()) unlink(shortScript.c_str());
  if (!longScript.empty()) unlink(longScript.c_str());
  if (longRuns.size() != static_cast<size_t>(repeats)) return speed;

  speed.ok = true;
  speed.playFrames = playFrames;
  speed.seconds = Median(longRuns);
  speed.startUpSeconds = Median(shortRuns);
  speed.framesPerSecond = playFrames / speed.seconds;
  speed.steadyFramesPerSecond =
      (playFrames - ShortFrames) / std::max(1e-9, speed.seconds - speed.startUpSeconds);
  return speed;
}

}  // namespace bench
