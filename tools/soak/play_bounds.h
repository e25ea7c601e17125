// What must hold of the game's state at the end of every frame, however long it is played.
// The bounds are worked out from the play rules, not read from the game's code, so that the
// soak checks the code against the rules:
//
// - gameState is a screen, 0 to 4, and moves only as the screens allow: Reset to Title, Title
//   to Play, Play to Win, Lose or Reset (Escape), Win and Lose to Reset.
// - playerX lies from 40 (the left wall) to 1760 (the goal), a multiple of 10: every step is
//   10 pixels and the goal clamp puts the player on 1760 exactly.
// - scrollX lies from -3840 (the level fully scrolled) to 0, a multiple of 10.
// - bgX is -3840 (the goal reached) or a multiple of 3 from -1152 to 0: the strip moves 3 a
//   scroll frame and stops once past -1150.
// - playerY and prevY: the player stops falling at LowestPlayerY (10000). The highest the player
//   can go is after a game lost by falling that far: the next game starts at 840 with the last
//   game's prevY, so its first step is 840 - 10000 + 2 = -9158 pixels, slowing by 2 a frame; the
//   player rises 9158 + 9156 + ... + 2 = 20,971,820 pixels, to -20,970,980.
// - hitPoint is 100 less 20 a frame of contact, and reaching 0 loses the game at once: a
//   multiple of 20 from 0 to 100, and 0 only once play has ended.
// - score is 100 a hit: a multiple of 100, never negative; or the largest 32-bit value, where
//   it stops after some 99 hours of hitting the enemy in every frame of one game.
// - shotVelocity is -50, 0 or +50; a shot in flight lies from 0 to 1920 (it ends past either
//   edge), a spent one no more than one step beyond; shotY is a player's height.
// - The enemy stands at (1200, 850); the animation indices are 0 to 3 and 0 to 1.
#pragma once

#include <cstdint>
#include <string>

#include "play/movement.h"

namespace play_bounds {

constexpr int32_t StartPlayerY = 840;
constexpr int32_t Gravity = 2;

// The highest point a player can reach, from the worst start a game can have.
constexpr int32_t HighestPlayerY() {
  int64_t y = StartPlayerY;
  for (int64_t v = StartPlayerY - LowestPlayerY + Gravity; v < 0; v += Gravity) y += v;
  return static_cast<int32_t>(y);
}
static_assert(HighestPlayerY() == -20'970'980);

}  // namespace play_bounds

// Checks the state at the end of one frame, drawn by the screen `screen` (the gameState the
// frame began with). Returns "" when all is well, or what is wrong, naming the value.
std::string CheckPlayState(int32_t screen);
