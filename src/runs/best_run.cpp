// The best-run rule: see best_run.h.
#include "runs/best_run.h"

// Ranks two runs by tests in turn, the later ones reached only when the earlier ones tie. The
// closing comparisons are strict, so equal runs answer false; both kinds of loss count alike.
bool BeatsBest(const RunResult& game, const RunResult* best) {
  if (game.end == RunEnd::Left) return false;
  if (!best || best->end == RunEnd::Left) return true;
  const bool won = game.end == RunEnd::Won;
  const bool bestWon = best->end == RunEnd::Won;
  if (won != bestWon) return won;
  if (won) {
    if (game.playFrames != best->playFrames) return game.playFrames < best->playFrames;
    return game.score > best->score;
  }
  if (game.score != best->score) return game.score > best->score;
  return game.playFrames > best->playFrames;
}

std::string BestRunName(const std::string& levelSha256) {
  return "best-" + levelSha256.substr(0, 12) + ".run";
}
