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
// - playerY and prevY: the fall test ends play in the first frame that starts with playerY
//   at 980 or more, and that frame can still fall 18 more, so neither goes below
//   979 + 18 + 18 = 1015. Every game starts at rest, so the highest the player goes is the top
//   of a jump, 169 above the highest ground it can stand on: the landing test lands nobody on
//   row 1 (it sees nothing once the box's top is 40 above the screen), so that ground is row
//   2's top, playerY 30, and the top of the jump -139. The Reset frame stores prevY 0.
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


namespace play_bounds {

constexpr int32_t HighestStandingY = 2 * 40 - 50;
constexpr int32_t JumpHeight = 169;
constexpr int32_t HighestPlayerY = HighestStandingY - JumpHeight;
static_assert(HighestPlayerY == -139);

constexpr int32_t FallLine = 980;
constexpr int32_t FallSpeedCap = 18;
constexpr int32_t LowestPlayerY = FallLine - 1 + 2 * FallSpeedCap;
static_assert(LowestPlayerY == 1015);

}  // namespace play_bounds

// Checks the state at the end of one frame, drawn by the screen `screen` (the gameState the
// frame began with). Returns "" when all is well, or what is wrong, naming the value.
std::string CheckPlayState(int32_t screen);
