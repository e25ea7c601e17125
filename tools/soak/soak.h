// A soak run: the real game on the headless backend, played by seeded random keys for a number
// of frames, its state checked against the play rules after every frame (play_bounds.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

struct SoakOptions {
  int64_t frames = 0;  // the run closes the game's window after this many frames
  uint64_t seed = 1;
  // If set, the keys of every frame are written here as a replay script, which replays the
  // same game on the same files.
  std::FILE* keysOut = nullptr;
  // If set, called every progressEvery frames.
  int64_t progressEvery = 0;
  std::function<void(const struct SoakReport&)> progress;
};

struct SoakReport {
  int64_t frames = 0;
  double seconds = 0;
  int exitCode = -1;  // RunGame's

  int64_t games = 0;  // visits to the Play screen that ended
  int64_t won = 0;
  int64_t lostByFalling = 0;
  int64_t lostByContact = 0;  // hit points gone (in the frame of a fall too)
  int64_t leftWithEscape = 0;
  int64_t titles = 0;  // visits to the title
  int64_t longestGame = 0;  // play frames
  int32_t highestPlayerY = INT32_MAX;  // the least playerY seen
  int32_t lowestPlayerY = INT32_MIN;   // the greatest
  int32_t bestScore = 0;

  int64_t peakKiBAfterFirstGame = -1;  // -1 until a game has ended
  int64_t peakKiB = 0;
  int64_t heapKiBAfterFirstGame = -1;
  int64_t heapKiB = 0;

  std::string violation;  // "" when the rules held in every frame
  int64_t violationFrame = 0;
};

// Runs the game in the working directory (map.csv, collision.csv, img/, sound/) as a program
// that has just started. Stops at the first violation.
SoakReport RunSoak(const SoakOptions& options);
