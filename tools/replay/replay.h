// Running the real game on the headless backend with its keys taken from a replay script, and
// writing what happened, frame by frame, as tab-separated text:
//
//   frame gameState playerX playerY prevY airborne playerFacingLeft scrollX bgX shotActive shotX
//   shotY shotVelocity score hitPoint playerPicture enemyPicture
//
// one line per presented frame with the values at its end (frames count from 1, flags are 0 or
// 1). The pictures are those chosen by a play frame (idle0 idle1 run0..run3 jump0..jump3
// damaged0 damaged1 for the player, enemy0..enemy3 damaged0 damaged1 for the enemy), or - in the
// frames of the other screens. When the script runs out the replay stops there; when the game
// itself ends, a last line "exit CODE".
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "play/keys.h"
#include "tools/replay/replay_script.h"

// What became of a replay.
struct ReplayResult {
  bool gameEnded;  // the game ended by itself, not by the script running out
  int exitCode;    // the game's exit status, when it ended by itself
  int64_t frames;  // frames presented
};

// For tests that look closer at a replay.
struct ReplayWatch {
  // Called after each frame's line is written, with the frame's number, before the next
  // frame's keys are held.
  std::function<void(int64_t frame)> onFrameEnd;
  // Keep what each frame draws (headless::FrameDraws) for onFrameEnd to look at.
  bool recordDrawing = false;
  // Where the game writes each game's run, as tessarun --record FILE does; "" for nowhere.
  std::string recordFile;
  // The Tiled map the game plays, as tessarun --level FILE does; "" for map.csv and collision.csv.
  std::string tiledMap;
};

// Holds down on the headless backend exactly the keys given.
void HoldReplayKeys(KeySet keys);

// Runs the game from the working directory as a program that has just started. Every replay
// in one process starts from the same state.
ReplayResult RunReplay(const ReplayScript& script, std::FILE* out, const ReplayWatch& watch = {});
