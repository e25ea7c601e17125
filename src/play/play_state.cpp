// The play state's storage, its starting values and its program-load values.
#include "play/play_state.h"

int32_t gameState;

int32_t playerX;
int32_t playerY;
int32_t prevY;
bool airborne;
bool playerFacingLeft;
int32_t rightStep;
int32_t leftStep;

int32_t scrollX;
int32_t mapStep;
int32_t bgX;
int32_t bgY;
int32_t bgStep;

int32_t enemyX;
int32_t enemyY;
bool shotActive;
int32_t shotX;
int32_t shotY;
int32_t shotVelocity;

int32_t score;
int32_t hitPoint;

int32_t nowCount;
int32_t animFrame4;
int32_t animFrame2;
int32_t playerImage;
int32_t enemyImage;

int32_t moveSpeed;
int32_t gravity;
int32_t jumpPower;
int32_t goalX;
int32_t bgStepBase;
int32_t bgLimit;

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
