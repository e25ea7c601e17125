// Whether a run can be played on a level: see run_check.h.
#include "runs/run_check.h"

#include "play/play_fields.h"

namespace {

std::string Short(const std::string& sha256) { return sha256.substr(0, 12) + "..."; }

// "" when the level is the run's, else the line's message.
std::string OtherLevel(const Run& run, const LevelName& level) {
  const struct {
    const char* file;
    const std::string& wanted;
    const std::string& here;
  } files[] = {{MapLevelFile.name, run.mapSha256, level.mapSha256},
               {CollisionLevelFile.name, run.collisionSha256, level.collisionSha256}};
  for (const auto& file : files)
    if (file.wanted != file.here)
      return std::string("played on another level: ") + file.file + " is sha256 " +
             Short(file.wanted) + ", this one is " + Short(file.here);
  return "";
}

}  // namespace

std::string RunRefusal(const Run& run, const LevelName& level) {
  if (std::string other = OtherLevel(run, level); !other.empty()) return other;
  // The first checkpoint gives what the games before the run left behind (the Reset frame
  // stores everything else, and the checkpoint after it holds the game to that). Only what a
  // game can leave is taken from it: otherwise a run could start its hero with a step of 600
  // pixels and a backdrop run past its end, and walk to the goal in three seconds without the
  // level scrolling.
  if (std::string left = NotLeftByAGame(run.checkpoints.front().state); !left.empty())
    return "its first checkpoint says " + left;
  return "";
}

std::string UnreadableRunText(const std::string& name, const FileError& error) {
  return name + ": " + error.failure + ": " + error.reason;
}

std::optional<Run> ReadPlayableRun(const std::string& name, const LevelName& level,
                                   std::string& refusal) {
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
  if (std::string why = RunRefusal(*run, level); !why.empty()) {
    refusal = name + ": " + why;
    return std::nullopt;
  }
  return run;
}
