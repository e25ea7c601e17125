// The player's running, scrolling and jumping.
#include "play/movement.h"

#include "files/assets.h"
#include "play/play_state.h"

namespace {

constexpr int ScrollLine = 600;      // the player stops here and the level scrolls instead
constexpr int WinLine = 1760;        // the goal, the same place as goalX
constexpr int LeftWall = 40;         // the player stops here, 10 pixels from the screen's edge
constexpr int ScrollAtGoal = -3840;  // the level's width less the screen's

}  // namespace

void RightArrowStep() {
  playerFacingLeft = false;
  playerImage = playerRunImages[animFrame4];

  // The step of the last right-arrow frame decides: moving the player, or scrolling the level
  // once the player stands at the scroll line, until the strip has passed bgLimit.
  if (playerX + rightStep < ScrollLine || bgX < bgLimit) {
    rightStep = moveSpeed;
    playerX += rightStep;
    mapStep = 0;
    scrollX -= mapStep;
    bgStep = bgStepBase;
  } else {
    rightStep = 0;
    mapStep = moveSpeed;
    scrollX -= mapStep;
    bgX -= bgStep;
  }

  if (playerX + rightStep >= goalX) {
    rightStep = 0;
    playerX = goalX;
    scrollX = ScrollAtGoal;
    bgStep = 0;
    bgX = ScrollAtGoal;
  }

  if (playerX >= WinLine) gameState = Win;
}

void FallTest() {
  // Made in every frame, whatever keys are held, right after the right-arrow step's win test:
  // a frame that passes both ends the game as a loss. So no game goes on without its hero, and
  // playerY never gets more than one frame's fall below the fall line.
  if (playerY >= FallLine) gameState = Lose;
}

void LeftArrowStep() {
  playerFacingLeft = true;
  playerX += leftStep;
  playerImage = playerRunImages[animFrame4];
}

void LeftStepRule() {
  // At 50 this gives 0 once, so the player pauses a frame there before its last step to 40.
  leftStep = leftStep + playerX > LeftWall ? -moveSpeed : 0;
}

void JumpStart() {
  airborne = true;
  prevY = playerY;
  playerY -= jumpPower;
}

void AirborneStep() {
  playerImage = playerJumpImages[animFrame4];
  // Position Verlet: each step is the last one plus gravity.
  int32_t v = playerY - prevY + gravity;
  if (v > FallSpeedCap) v = FallSpeedCap;
  prevY = playerY;
  playerY += v;
}
