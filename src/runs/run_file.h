// Run files: one game kept as the keys it was played with, and what those keys must make of it.
// The format is docs/runs.md; in short, a replay script whose comment lines say more:
//
//   # tessarun run 1, game 1.0.0                  the format and its version, the game's version
//   # map.csv sha256 <64 hex digits>              the level it was played on
//   # collision.csv sha256 <64 hex digits>
//   Enter *2                                      key lines, from the game's first frame
//   # at 2 gameState 2 playerX 100 ...            checkpoints: the play state after a frame
//   Right *58
//   # at 60 playerX 680                           (only what changed since the last one)
//   ...
//   # result won, score 300, hit points 80, frames 1234
//
// Reading is strict: anything outside the format is refused with its line and column, as the
// level files are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "play/play_fields.h"
#include "runs/key_line.h"

constexpr int RunFormatVersion = 1;
// Checkpoints come at least this often, so that a game that goes otherwise is caught within a
// second of play.
constexpr int64_t FramesBetweenCheckpoints = 60;
// Frames before the first frame of play: the black Reset frame and the title frame where Enter
// starts the game. The first checkpoint is at this frame and holds the whole play state.
constexpr int64_t FramesBeforePlay = 2;
// No run is longer: a day of frames. A longer one could not have been played, and verifying it
// would take minutes.
constexpr int64_t MaxRunFrames = 24 * 60 * 60 * 60;

// How a game ended, in the words runs and messages use.
enum class RunEnd { Won, LostByFalling, LostByHitPoints, Left };
const char* RunEndWords(RunEnd end);

struct RunResult {
  RunEnd end = RunEnd::Left;
  int32_t score = 0;
  int32_t hitPoints = 0;
  int64_t playFrames = 0;  // frames of play, from the first after the title to the last

  bool operator==(const RunResult&) const = default;
};

struct RunCheckpoint {
  int64_t frame;  // counted from 1, the game's first frame (the Reset frame)
  PlayRecord state;
};

struct Run {
  std::string gameVersion;
  std::string mapSha256;                   // of map.csv's bytes, 64 lower-case hex digits
  std::string collisionSha256;             // of collision.csv's bytes
  std::vector<KeyRun> keys;                // every frame of the run, in order
  std::vector<RunCheckpoint> checkpoints;  // the first at FramesBeforePlay, the last at the end
  RunResult result;

  int64_t Frames() const;
};

// The run's text, as the format lays it out. The run must hold together: the first checkpoint
// at FramesBeforePlay, then at most FramesBetweenCheckpoints apart, the last at its last frame.
std::string WriteRun(const Run& run);

// Where a run is refused, and why. Lines and columns count from 1, columns in bytes.
struct RunProblem {
  int64_t line = 0;
  int64_t column = 0;
  std::string message;
};
// Reads a run; on text outside the format, nothing, and the first problem.
std::optional<Run> ReadRun(std::string_view text, RunProblem& problem);
// "FILE:LINE:COLUMN: message".
std::string RunProblemText(const std::string& file, const RunProblem& problem);

// "won in 1234 frames (20.57 s), score 300, hit points 80": the result as a player reads it,
// the time at 60 frames a second.
std::string RunResultText(const RunResult& result);
