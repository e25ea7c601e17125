// The play state's storage, its starting values and its program-load values.
#include "play/play_state.h"

thread_local int32_t gameState;

thread_local int32_t playerX;
thread_local int32_t playerY;
thread_local int32_t prevY;
thread_local bool airborne;
thread_local bool playerFacingLeft;
thread_local int32_t rightStep;
thread_local int32_t leftStep;

thread_local int32_t scrollX;
thread_local int32_t mapStep;
thread_local int32_t bgX;
thread_local int32_t bgY;
thread_local int32_t bgStep;

thread_local int32_t enemyX;
thread_local int32_t enemyY;
thread_local bool shotActive;
thread_local int32_t shotX;
thread_local int32_t shotY;
thread_local int32_t shotVelocity;

thread_local int32_t score;
thread_local int32_t hitPoint;

thread_local int32_t nowCount;
thread_local int32_t animFrame4;
thread_local int32_t animFrame2;
thread_local int32_t playerImage;
thread_local int32_t enemyImage;

thread_local int32_t moveSpeed;
thread_local int32_t gravity;
thread_local int32_t jumpPower;
thread_local int32_t goalX;
thread_local int32_t bgStepBase;
thread_local int32_t bgLimit;

void StoreStartingValues() {
  playerX = 100;
  playerY = 840;
  goalX = 1760;
  enemyX = 1200;
  enemyY = 850;
  bgX = 0;
  bgY = 0;
  bgLimit = -1150;
  bgStepBase = 3;
  gravity = 2;
  jumpPower = 25;
  moveSpeed = 10;
  hitPoint = 100;
  score = 0;
  // The player's vertical motion starts from rest, as in the first game of a session: a game
  // that ended in the air or below the level leaves nothing to the next.
  prevY = 0;
  airborne = false;
  gameState = Title;
}

void resetView() { scrollX = 0; }

void StartPlay() {
  StoreStartingValues();
  gameState = Play;
  resetView();
}

void ClearPlayState() {
  gameState = Reset;
  playerX = playerY = prevY = 0;
  airborne = playerFacingLeft = false;
  rightStep = leftStep = 0;
  scrollX = mapStep = bgX = bgY = bgStep = 0;
  enemyX = enemyY = 0;
  shotActive = false;
  shotX = shotY = shotVelocity = 0;
  score = hitPoint = 0;
  nowCount = animFrame4 = animFrame2 = playerImage = enemyImage = 0;
  moveSpeed = gravity = jumpPower = goalX = bgStepBase = bgLimit = 0;
}
