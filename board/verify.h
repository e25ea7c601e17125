// What the board asks of the game's verification, in one place: a run played again on a level
// the board holds, and the verdict in tessarun-replay --verify's words.
#pragma once

#include <string>

#include "board/levels.h"
#include "runs/run_file.h"

struct Verdict {
  bool held = false;  // the run verifies: its game goes as it says and ends as it says
  // The line tessarun-replay --verify gives, without the run's name: "won in 549 frames (9.15 s),
  // score 0, hit points 80", "differs at frame 612: playerX is 1180, the run says 1190", ...
  std::string line;
  RunResult result;  // the game played again, when it held
};

// Plays `run`, read already, on `level`, whose files its SHA-256s name. Safe to call from
// several threads at once.
Verdict VerifyRun(const Run& run, const BoardLevel& level);
