// The hero's movement over the level, as the game plays it with the right arrow held: 10
// pixels a frame to the right, the B key's jump, falling with a speed cap of 18 and landing
// on the tops of solid cells. The level checks use it to prove that the level can be won and
// that every pit is deadly, before the level files are written.
//
// Positions are in level pixels (the game's screen x plus its scroll). Holding the right
// arrow moves the hero 10 level pixels in every frame, whether the hero walks or the level
// scrolls, so the hero's level x alone decides what is under it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "level_layout.h"

struct HeroState {
  int x = 100;     // centre, level pixels
  int y = 840;     // centre
  int prevY = 0;   // y before the last vertical step; 0 at program start
  bool airborne = false;
  bool operator==(const HeroState&) const = default;
};

enum class FrameResult { Playing, Won, Lost };

// One play frame with the right arrow held and B held or not.
FrameResult StepRight(const LevelGrid& level, HeroState& hero, bool jumpKey);

// The route with the fewest jumps from the start to the goal, as the frames in which B is
// pressed (counted from 1, the first play frame), or nothing when the goal cannot be reached.
std::optional<std::vector<int>> FindWinningRoute(const LevelGrid& level);

// Holding only the right arrow from `hero` for up to `frames` frames: how it ends.
FrameResult RunRight(const LevelGrid& level, HeroState hero, int frames);

// The route as a replay script: the Reset frame, Enter on the title, then the play frames.
std::string RouteAsReplay(const std::vector<int>& jumpFrames, int totalFrames);

constexpr int FramesToGoal = 549;  // right-arrow frames from the start to the goal
