// Keeping the player's runs: after each game, last.run and, when the game beats it, the level's
// best-XXXXXXXXXXXX.run in the runs folder (best_run.h), and the run in the file that
// `tessarun --record FILE` names. Each file is written whole or not at all: beside its place
// first, then renamed over it. A folder or file that cannot be written costs one line on stderr
// and nothing else: the game goes on.
#pragma once

#include <string>
#include <string_view>

#include "runs/run_file.h"

struct RunKeeping {
  std::string folder;      // the runs folder, UTF-8; "" keeps no runs there
  std::string recordFile;  // --record FILE, UTF-8; "" for none
};

// Keeps one game's run; levelSha256 names the level's best (LevelSha256). True when it wrote
// into the runs folder.
bool KeepRun(const Run& run, const std::string& levelSha256, const RunKeeping& keeping);
