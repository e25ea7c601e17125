// Verifying runs: see verify.h.
#include "tools/replay/verify.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "files/game_files.h"
#include "platform/headless/headless.h"
#include "play/play_state.h"
#include "runs/run_keeping.h"
#include "runs/run_recorder.h"
#include "runs/sha256.h"
#include "shell/game.h"
#include "tools/standard_output.h"

namespace {

std::string Short(const std::string& sha256) { return sha256.substr(0, 12) + "..."; }

// "" when the level of the working directory is the run's, else the line's message.
std::string OtherLevel(const Run& run) {
  const char* names[] = {"map.csv", "collision.csv"};
  const std::string* wanted[] = {&run.mapSha256, &run.collisionSha256};
  for (int i = 0; i < 2; ++i) {
    std::string bytes, why;
    if (!ReadWholeFile(GameFilePath(names[i]), bytes, why))
      return std::string("cannot read ") + names[i] + ": " + why;
    const std::string here = Sha256Hex(bytes);
    if (here != *wanted[i])
      return std::string("played on another level: ") + names[i] + " is sha256 " +
             Short(*wanted[i]) + ", this one is " + Short(here);
  }
  return "";
}

// The first field of `state` that differs from the checkpoint, as the line says it.
std::string FirstDifference(const PlayRecord& state, const RunCheckpoint& checkpoint) {
  for (int i = 0; i < PlayFieldCount; ++i)
    if (state.values[i] != checkpoint.state.values[i])
      return "differs at frame " + std::to_string(checkpoint.frame) + ": " + PlayFields[i].name +
             " is " + std::to_string(state.values[i]) + ", the run says " +
             std::to_string(checkpoint.state.values[i]);
  return "";
}

// The first checkpoint gives what the games before the run left behind (the Reset frame stores
// everything else, and the checkpoint after it holds the game to that). Only what a game can
// leave is taken from it: the steps are a whole step or none, the shot flies at its speed within
// its bounds. Otherwise a run could start its hero with a step of 600 pixels and a backdrop run
// past its end, and walk to the goal in three seconds without the level scrolling. "" when all
// could be left by a game, else what could not.
std::string NotLeftByAGame(const PlayRecord& first) {
  auto value = [&](const char* name) { return first.values[PlayFieldIndex(name)]; };
  const int32_t step = value("moveSpeed");
  constexpr int32_t ShotSpeed = 50;
  struct Allowed {
    const char* name;
    std::vector<int32_t> values;  // or, when empty, the range low to high
    int32_t low, high;
  };
  const Allowed allowed[] = {
      {"rightStep", {0, step}, 0, 0},
      {"leftStep", {0, -step}, 0, 0},
      {"mapStep", {0, step}, 0, 0},
      {"bgStep", {0, value("bgStepBase")}, 0, 0},
      {"shotVelocity", {-ShotSpeed, 0, ShotSpeed}, 0, 0},
      // A shot in flight ends past either edge of the screen; a spent one lies a step beyond.
      {"shotX", {}, -ShotSpeed, 1920 + ShotSpeed},
      // Fired at the hero's height: from the top of a jump (-139) to a frame below the fall
      // line (1015), as the soak's bounds work them out (tools/soak/play_bounds.h; not included
      // here, since the soak is built on the replay tool).
      {"shotY", {}, -139, 1015},
  };
  for (const Allowed& field : allowed) {
    const int32_t got = value(field.name);
    std::string could;
    if (field.values.empty()) {
      if (got >= field.low && got <= field.high) continue;
      could = std::to_string(field.low) + " to " + std::to_string(field.high);
    } else {
      if (std::find(field.values.begin(), field.values.end(), got) != field.values.end()) continue;
      for (int32_t v : field.values) could += (could.empty() ? "" : " or ") + std::to_string(v);
    }
    return std::string("its first checkpoint says ") + field.name + " " + std::to_string(got) +
           ", which no game leaves behind (" + could + ")";
  }
  return "";
}

}  // namespace

std::string VerifyReadRun(const std::string& name, const Run& run, bool& verified) {
  verified = false;
  if (std::string other = OtherLevel(run); !other.empty()) return name + ": " + other;
  if (std::string forged = NotLeftByAGame(run.checkpoints.front().state); !forged.empty())
    return name + ": " + forged;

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
    std::string text, why, line;
    bool verified = false;
    if (!ReadWholeFile(name, text, why))
      line = name + ": cannot read it: " + why;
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
