// Whether a run can be played here: see run_check.h.
#include "runs/run_check.h"

#include <algorithm>
#include <vector>

#include "files/game_files.h"
#include "files/sha256.h"
#include "files/whole_file.h"

namespace {

std::string Short(const std::string& sha256) { return sha256.substr(0, 12) + "..."; }

// "" when the level of the working directory is the run's, else the line's message.
std::string OtherLevel(const Run& run) {
  const char* names[] = {"map.csv", "collision.csv"};
  const std::string* wanted[] = {&run.mapSha256, &run.collisionSha256};
  for (int i = 0; i < 2; ++i) {
    std::string bytes;
    FileError error;
    if (!ReadWholeFile(GameFilePath(names[i]), bytes, error))
      return std::string("cannot read ") + names[i] + ": " + error.reason;
    const std::string here = Sha256Hex(bytes);
    if (here != *wanted[i])
      return std::string("played on another level: ") + names[i] + " is sha256 " +
             Short(*wanted[i]) + ", this one is " + Short(here);
  }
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
      // line (1015), as the soak's bounds work them out (tools/soak/play_bounds.h, which the game
      // never includes).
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

std::string RunRefusal(const Run& run) {
  if (std::string other = OtherLevel(run); !other.empty()) return other;
  return NotLeftByAGame(run.checkpoints.front().state);
}

std::string UnreadableRunText(const std::string& name, const FileError& error) {
  return name + ": " + error.failure + ": " + error.reason;
}

std::optional<Run> ReadPlayableRun(const std::string& name, std::string& refusal) {
  std::string text;
  FileError error;
  if (!ReadWholeFile(name, text, error)) {
    refusal = UnreadableRunText(name, error);
    return std::nullopt;
  }
  RunProblem problem;
  std::optional<Run> run = ReadRun(text, problem);
  if (!run) {
    refusal = RunProblemText(name, problem);
    return std::nullopt;
  }
  if (std::string why = RunRefusal(*run); !why.empty()) {
    refusal = name + ": " + why;
    return std::nullopt;
  }
  return run;
}
