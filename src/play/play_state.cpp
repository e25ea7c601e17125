// The play state's storage, its starting values and its program-load values.
#include "play/play_state.h"

// Holds one copy of the play state per thread, all zero at the start, and the calls that set it as
// a whole. StoreStartingValues stores a game's opening values and ends on Title; StartPlay runs it
// and then stores Play over that. ClearPlayState goes back to zeros, which leaves gameState at
// Reset, so the next RunFrameRules stores the starting values again.
constinit TESSARUN_PER_THREAD int32_t gameState;

constinit TESSARUN_PER_THREAD int32_t playerX;
constinit TESSARUN_PER_THREAD int32_t playerY;
constinit TESSARUN_PER_THREAD int32_t prevY;
constinit TESSARUN_PER_THREAD bool airborne;
constinit TESSARUN_PER_THREAD bool playerFacingLeft;
constinit TESSARUN_PER_THREAD int32_t rightStep;
constinit TESSARUN_PER_THREAD int32_t leftStep;

constinit TESSARUN_PER_THREAD int32_t scrollX;
constinit TESSARUN_PER_THREAD int32_t mapStep;
constinit TESSARUN_PER_THREAD int32_t bgX;
constinit TESSARUN_PER_THREAD int32_t bgY;
constinit TESSARUN_PER_THREAD int32_t bgStep;

constinit TESSARUN_PER_THREAD int32_t enemyX;
constinit TESSARUN_PER_THREAD int32_t enemyY;
constinit TESSARUN_PER_THREAD bool shotActive;
constinit TESSARUN_PER_THREAD int32_t shotX;
constinit TESSARUN_PER_THREAD int32_t shotY;
constinit TESSARUN_PER_THREAD int32_t shotVelocity;

constinit TESSARUN_PER_THREAD int32_t score;
constinit TESSARUN_PER_THREAD int32_t hitPoint;

constinit TESSARUN_PER_THREAD int32_t nowCount;
constinit TESSARUN_PER_THREAD int32_t animFrame4;
constinit TESSARUN_PER_THREAD int32_t animFrame2;
constinit TESSARUN_PER_THREAD int32_t playerImage;
constinit TESSARUN_PER_THREAD int32_t enemyImage;

constinit TESSARUN_PER_THREAD int32_t moveSpeed;
constinit TESSARUN_PER_THREAD int32_t gravity;
constinit TESSARUN_PER_THREAD int32_t jumpPower;
constinit TESSARUN_PER_THREAD int32_t goalX;
constinit TESSARUN_PER_THREAD int32_t bgStepBase;
constinit TESSARUN_PER_THREAD int32_t bgLimit;

// scrollX is not stored here: a title frame or StartPlay puts it back through resetView. A caller
// that moves on to Play without either keeps the old scroll.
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

// StoreStartingValues leaves gameState at Title, so Play has to be stored after it. A shot in
// flight passes through unchanged.
void StartPlay() {
  StoreStartingValues();
  gameState = Play;
  resetView();
}

// The list is kept by hand: a variable added to the header but not here would carry its value into
// the next test.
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
