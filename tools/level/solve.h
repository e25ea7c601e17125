// tessarun-level solve: whether a level can be won, found by playing it. The search runs the
// game's own play rules (play/play_frame.h, RunPlayRules) over the keys a player can hold in
// each frame, from the first frame of play, and either finds the fastest win or covers every
// state play can reach on the level without one: a proof that it cannot be won. How it searches
// and why it is complete is said in solve.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runs/run_file.h"

class CollisionMap;

struct SolveLimits {
  double seconds = 60;  // the search's time, measured on the clock
  // States it may keep: at about 50 bytes each, this keeps the search within 1 GB.
  int64_t states = 16'000'000;
};

// What the search found.
enum class SolveAnswer {
  Winnable,     // a route: the fastest win there is
  NotWinnable,  // every state play can reach has been seen, and none wins
  OutOfTime,    // the time ended before either
  OutOfRoom,    // the states outgrew the room before either
};

// A place the hero's centre was, in level pixels (x from the level's left edge, y from its top).
struct LevelPlace {
  int32_t x;
  int32_t y;
};

struct SolveResult {
  SolveAnswer answer = SolveAnswer::NotWinnable;
  // Winnable: the keys of every frame of play (a KeySet each), from the first frame of play
  // to the frame that wins, and how the game ends when they are played.
  std::vector<uint8_t> route;
  RunResult result;
  // Where the hero was in each frame of the route, its start first.
  std::vector<LevelPlace> routePlaces;
  // The farthest level x the hero's centre reached, in any state the search saw.
  int32_t farthestX = 0;
  // Every 10 x 10 pixel square of the level the hero's centre was in (x / 10, y / 10),
  // 576 x 108 flags, column by column: what --picture marks.
  std::vector<bool> reached;
  int64_t statesVisited = 0;    // distinct states kept
  int64_t framesSimulated = 0;  // play frames run by the search
  double seconds = 0;           // the search's time
};

constexpr int ReachedColumns = 576;
constexpr int ReachedRows = 108;
constexpr int ReachedSquare = 10;

// An estimate of the frames of play a state still needs before it wins, read from the play
// state's globals (play/play_state.h), from 0 to 65535. It orders the search and nothing else:
// whether a level is winnable never rests on it. The route found is a fastest one as long as
// the estimate never says more than the frames the state truly needs.
using FramesToGoEstimate = int32_t (*)();

// The search's own estimate: the right-arrow frames the play state needs at least before it
// wins (solve.cpp says why it never says too much).
int32_t FramesToGoAtLeast();

// Searches the level whose ground is `collisionMap`. Uses the play state's globals
// (play/play_state.h) and leaves them as the last frame it ran left them.
SolveResult SolveLevel(const CollisionMap& collisionMap, const SolveLimits& limits = {},
                       FramesToGoEstimate estimate = FramesToGoAtLeast);

// The route as a run, made by the game's own recorder (runs/run_recorder.h) while the route's
// keys are played by the rules once more from the start: the run `tessarun-replay --verify`
// checks, on the level whose files have these SHA-256s. Its result is the play's own.
Run RouteRun(const CollisionMap& collisionMap, const std::vector<uint8_t>& route,
             const std::string& mapSha256, const std::string& collisionSha256);

// The first frame of play, as a program that has just started reaches it: the Reset frame's
// starting values, then the title frame whose Enter starts the game.
void StartFirstPlay();

// The level x of the hero's centre now.
int32_t HeroLevelX();
