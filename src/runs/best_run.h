// Which run is a level's best. A player expects the fastest win to stand, whatever came after:
// - any win beats any loss; a win in fewer frames beats a slower one; at equal frames, the
//   higher score;
// - before the first win, a loss beats a lost game of lower score, at equal scores one that
//   lasted longer; a level with no best yet takes any lost game, so a player
//   who has not won yet still finds the best try kept;
// - a game left with Escape is never a best: the player gave it up;
// - a game that beats nothing keeps the best as it was, and a tie keeps the older run.
#pragma once

#include <string>

#include "runs/run_file.h"

// True when `game` is to replace `best` (nullptr: the level has no best yet).
bool BeatsBest(const RunResult& game, const RunResult* best);

// "best-XXXXXXXXXXXX.run": named by the first 12 hex digits of LevelSha256 of the level.
std::string BestRunName(const std::string& levelSha256);
