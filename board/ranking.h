// The board's order, the game's best-run rule (runs/best_run.h) laid out as a sort key: any win
// before any loss; among wins fewer frames, then the higher score; among losses the higher
// score, then the longer game. A game left with Escape is never ranked. Runs equal on all of it
// share a rank (1, 2, 2, 4), the earlier submitted listed first.
//
// The key is three numbers, smaller first, so a store sorts and counts by them with an index.
#pragma once

#include <cstdint>
#include <string>

#include "runs/run_file.h"

struct RankKey {
  int64_t outcome;  // 0 won, 1 lost
  int64_t first;    // won: frames; lost: minus the score
  int64_t second;   // won: minus the score; lost: minus the frames

  auto operator<=>(const RankKey&) const = default;
};

// The key of a run's result; not for a game left with Escape.
RankKey RankKeyOf(const RunResult& result);

// "0:09.15": minutes, seconds and hundredths of `playFrames` at 60 frames a second, rounded as
// tessarun-replay --verify rounds its seconds.
std::string TimeText(int64_t playFrames);

// "2025-03-01T12:34:56.789Z": microseconds since 1970 in ISO 8601, UTC, to the millisecond.
std::string IsoTime(int64_t micros);

// Shared ranks down a page of the board, in the board's order: each entry's rank is one more
// than the number of entries strictly ahead of it. Feed the entries in order; the first is at
// `position` (0 for the top) with `ahead` entries strictly ahead of it.
class RankCounter {
 public:
  RankCounter(int64_t position, int64_t ahead) : position_(position), rank_(ahead + 1) {}
  int64_t Next(const RankKey& key);

 private:
  int64_t position_;
  int64_t rank_;
  bool started_ = false;
  RankKey last_{};
};
