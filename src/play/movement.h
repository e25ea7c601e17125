// How the keys move the player: running right up to the scroll line and then scrolling the level
// under it, the goal and the fall below the level, running left up to the wall, and jumping.
// Every step is a whole number of pixels per frame.
#pragma once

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
