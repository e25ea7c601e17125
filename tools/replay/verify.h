// tessarun-replay --verify RUN...: each run played again with the game's rules (runs/run_verify.h)
// on the level of the working directory, found as the game finds it and read once, and one line
// per run saying what became of it:
//
//   last.run: won in 1234 frames (20.57 s), score 300, hit points 80
//   a.run: differs at frame 612: playerX is 1180, the run says 1190
//   a.run: played on another level: map.csv is sha256 ab12cd34ef56..., this one is 0123456789ab...
//   a.run:7:12: unknown key 'Rigth' (keys are Enter Space Escape Left Right B, or - for none)
//
// No picture, sound or window is needed. The same bytes on every system the tool is built for.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "stage/collision_map.h"
#include "stage/level.h"

// The level runs are verified on: its names and its ground.
struct VerifyingLevel {
  LevelName name;
  CollisionMap ground;
};

// The line for one run, named `name`, whose text is `text`, on `level`; `verified` says whether
// it passed.
std::string VerifyRunText(const std::string& name, std::string_view text,
                          const VerifyingLevel& level, bool& verified);
// The same on the level of the working directory, read for this one run.
std::string VerifyRunText(const std::string& name, std::string_view text, bool& verified);

// Verifies the runs named, one line each to `out`. Returns the exit status: 0 when all
// verify, 1 when one does not, or cannot be read, or the level cannot be.
int VerifyRuns(int count, const char* const* names, std::FILE* out);

// tessarun-replay --verify RUN...: the runs verified to stdout. Exit status 0 when every run
// verifies, 1 when one does not (or stdout cannot be written), 2 without a run to verify.
int VerifyRunsCommand(int count, const char* const* names);
