// Verifying a run: its keys played again with the game's own rules, from what its first
// checkpoint says the games before it left behind, on the level whose ground is given, the game
// held to every checkpoint and to the result the run names. Only the rules run
// (play/play_rules.h): no picture, sound, window or clock, so a run verifies the same wherever
// the rules are built, and each thread verifies a game of its own.
#pragma once

#include <string>

#include "runs/run_file.h"
#include "stage/level.h"

class CollisionMap;

struct RunVerdict {
  bool verified = false;
  // How the game ended ("won in 1234 frames (20.57 s), score 300, hit points 80") when verified;
  // otherwise why not: "differs at frame 612: playerX is 1180, the run says 1190", "played on
  // another level: ...", "the game ended at frame 90, the run goes on to 120", ...
  std::string text;
  RunResult result;  // when verified
};

// Plays `run` on the level named `level` whose ground is `ground`. Uses the play state of the
// calling thread (play/play_state.h) and leaves it as the run's last frame left it.
RunVerdict VerifyRun(const Run& run, const LevelName& level, const CollisionMap& ground);
