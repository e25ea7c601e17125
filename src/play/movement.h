// How the keys move the player: running right up to the scroll line and then scrolling the level
// under it, the goal and the fall below the level, running left up to the wall, and jumping.
// Every step is a whole number of pixels per frame.
#pragma once

#include <cstdint>

// Below this line the player has fallen out of the level.
constexpr int32_t FallLine = 980;
// Pixels a frame; upward speeds have no cap.
constexpr int32_t FallSpeedCap = 18;

// How high and how low the hero's centre (playerY) can ever be. The fall test ends play in the
// first frame that starts at the fall line or below, and that frame can still fall a whole
// step, after one that fell from just above the line. Every game starts at rest, so the highest
// is the top of a jump (25 + 23 + ... + 1 = 169 pixels at the starting jump power and gravity)
// from the highest ground the landing test lands anybody on: row 2's top, playerY 30.
constexpr int32_t LowestHeroY = FallLine - 1 + 2 * FallSpeedCap;
constexpr int32_t HighestHeroY = 2 * 40 - 50 - 169;
static_assert(LowestHeroY == 1015 && HighestHeroY == -139);

// Right arrow held: run or scroll, then the win test.
void RightArrowStep();
// Every frame, after the right-arrow step: a player below the level has lost.
void FallTest();
// Left arrow held: one step left.
void LeftArrowStep();
// Every frame: works out the next left-arrow step, which is 0 at the wall.
void LeftStepRule();
// B held while standing: the jump begins.
void JumpStart();
// While in the air: one step of the vertical motion.
void AirborneStep();
