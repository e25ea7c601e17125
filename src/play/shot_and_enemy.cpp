// The shot, the enemy, scoring and hit points.
#include "play/shot_and_enemy.h"

#include <limits>

#include "files/assets.h"
#include "play/play_state.h"

void ShotFire() {
  shotActive = true;
  shotX = playerX;
  shotY = playerY;
}

void ShotSteering(bool left, bool right) {
  if (left) shotVelocity = -ShotSpeed;
  if (right) shotVelocity = +ShotSpeed;
}

void ShotFlight() {
  shotX += shotVelocity;
  if (shotX < 0 || shotX > ScreenWidth) shotActive = false;
}

void HitTest() {
  // The shot counts as 40 x 30 from its top-left corner; with the enemy at (1200, 850) a hit
  // needs shotX from 1181 to 1229 and shotY from 851 to 879.
  if (shotX + 40 > enemyX + 20 && shotX < enemyX + 30 && shotY + 30 > enemyY + 30 &&
      shotY < enemyY + 30) {
    enemyImage = enemyDamagedImages[animFrame2];
    shotActive = false;
    // A player who hits the enemy in every frame would take the score past its range after
    // about four days of one game; it stops at the largest score there is instead.
    constexpr int32_t MaxScore = std::numeric_limits<int32_t>::max();
    score = score > MaxScore - 100 ? MaxScore : score + 100;
  }
}

void ContactTest() {
  // Across, the test comes to enemyX < playerX < enemyX + 20: since the player moves in steps
  // of 10, only playerX = 1210 touches.
  const bool across = playerX + 50 > enemyX + 50 && playerX + 30 < enemyX + 50;
  // Down, the player touches where the pictures overlap: the player's 100 pixels about playerY
  // and the enemy's 60 about enemyY, that is |playerY - enemyY| < 80. In the terms of the old
  // test, playerY + 30 against enemyY + 100, that is the band below: with the enemy at 850,
  // playerY from 771 to 929.
  const int32_t playerMark = playerY + 30;
  const int32_t enemyMark = enemyY + 100;
  const bool down = playerMark > enemyMark - 150 && playerMark < enemyMark + 10;
  if (across && down) {
    playerImage = playerDamagedImages[animFrame2];
    hitPoint -= 20;
    if (hitPoint <= 0) gameState = Lose;
  }
}
