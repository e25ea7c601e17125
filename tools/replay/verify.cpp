// Verifying runs: see verify.h.
#include "tools/replay/verify.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "files/game_files.h"
#include "files/sha256.h"
#include "files/whole_file.h"
#include "platform/headless/headless.h"
#include "play/play_state.h"
#include "runs/run_check.h"
#include "runs/run_recorder.h"
#include "shell/game.h"
#include "tools/standard_output.h"

namespace {

// The first field of `state` that differs from the checkpoint, as the line says it.
std::string FirstDifference(const PlayRecord& state, const RunCheckpoint& checkpoint) {
  for (int i = 0; i < PlayFieldCount; ++i)
    if (state.values[i] != checkpoint.state.values[i])
      return "differs at frame " + std::to_string(checkpoint.frame) + ": " + PlayFields[i].name +
             " is " + std::to_string(state.values[i]) + ", the run says " +
             std::to_string(checkpoint.state.values[i]);
  return "";
}

}  // namespace

std::string VerifyReadRun(const std::string& name, const Run& run, bool& verified) {
  verified = false;
  if (std::string refusal = RunRefusal(run); !refusal.empty()) return name + ": " + refusal;

  // The game as a program that has just started, with what the games before the run's left
  // behind (its first checkpoint): the Reset frame stores the rest.
  headless::Reset();
  ClearPlayState();
  RestorePlayState(run.checkpoints.front().state);
  gameState = Reset;

  size_t keyRun = 0;
  int64_t frameInRun = 0;
  auto holdNextKeys = [&] {
    if (keyRun >= run.keys.size()) {
      headless::CloseWindow();
      return;
    }
    for (int i = 0; i < 6; ++i)
      headless::SetKeyDown(ReplayKeys[i].key, run.keys[keyRun].keys & (1u << i));
  };
  holdNextKeys();

  int64_t frame = 0;
  int64_t playFrames = 0;
  size_t next = 0;  // the next checkpoint
  std::string difference;
  bool ended = false;
  RunResult result;
  int32_t screen = Reset;  // the screen the frame belonged to
  headless::SetFrameEndHook([&] {
    ++frame;
    if (screen == Play) {
      ++playFrames;
      if (gameState != Play && !ended) {
        ended = true;
        result = {EndOfPlay(), score, hitPoint, playFrames};
      }
    }
    screen = gameState;
    if (next < run.checkpoints.size() && run.checkpoints[next].frame == frame) {
      difference = FirstDifference(CapturePlayState(), run.checkpoints[next++]);
      if (!difference.empty()) {
        headless::CloseWindow();
        return;
      }
    }
    if (keyRun < run.keys.size() && ++frameInRun >= run.keys[keyRun].frames) {
      ++keyRun;
      frameInRun = 0;
    }
    holdNextKeys();
  });
  RunGame();
  headless::SetFrameEndHook(nullptr);

  if (!difference.empty()) return name + ": " + difference;
  if (next < run.checkpoints.size())
    return name + ": the game ended at frame " + std::to_string(frame) + ", the run goes on to " +
           std::to_string(run.checkpoints.back().frame);
  if (!ended)
    return name + ": the game is still in play at the run's end, the run says " +
           RunResultText(run.result);
  if (!(result == run.result))
    return name + ": " + RunResultText(result) + ", but the run says " + RunResultText(run.result);
  verified = true;
  return name + ": " + RunResultText(result);
}

std::string VerifyRun(const std::string& name, std::string_view text, bool& verified) {
  verified = false;
  RunProblem problem;
  const std::optional<Run> run = ReadRun(text, problem);
  if (!run) return RunProblemText(name, problem);
  return VerifyReadRun(name, *run, verified);
}

int VerifyRuns(int count, const char* const* names, std::FILE* out) {
  int status = 0;
  for (int i = 0; i < count; ++i) {
    const std::string name = names[i];
    std::string text, line;
    FileError error;
    bool verified = false;
    if (!ReadWholeFile(name, text, error))
      line = UnreadableRunText(name, error);
    else
      line = VerifyRun(name, text, verified);
    std::fprintf(out, "%s\n", line.c_str());
    if (!verified) status = 1;
  }
  return status;
}

int VerifyRunsCommand(int count, const char* const* names) {
  if (count < 1) {
    std::fprintf(stderr, "usage: tessarun-replay --verify RUN...\n");
    return 2;
  }
  const int status = VerifyRuns(count, names, stdout);
  if (!CloseStandardOutput("tessarun-replay")) return 1;
  return status;
}
