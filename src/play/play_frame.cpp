// The play frame. Its order is part of how the game feels: the pictures are chosen before the
// keys move the player, the landing test sees the movement just made, the shot steps follow the
// landing, and the animation clock is read after the logic, so every picture chosen in a frame
// uses the clock of the frame before. No step ends the frame early; when several steps store a
// new gameState, the last one stands, and the Play loop ends before the next frame.
#include "play/play_frame.h"

#include "files/assets.h"
#include "platform/platform.h"
#include "play/movement.h"
#include "play/play_state.h"
#include "play/shot_and_enemy.h"
#include "stage/collision_map.h"
#include "stage/level_notice.h"
#include "stage/tile_map.h"

namespace {
constexpr int AnimationMillis = 150;  // every picture changes together, every 150 ms
}

PlayKeys HeldPlayKeys() {
  PlayKeys keys;
  keys.right = IsKeyDown(KeyRight) != 0;
  keys.left = IsKeyDown(KeyLeft) != 0;
  keys.jump = IsKeyDown(KeyB) != 0;
  keys.fire = IsKeyDown(KeySpace) != 0;
  keys.leave = IsKeyDown(KeyEscape) != 0;
  return keys;
}

void RunPlayRules(const CollisionMap& collisionMap, const PlayKeys& keys) {
  playerImage = playerIdleImages[animFrame2];
  enemyImage = enemyImages[animFrame4];

  if (keys.right) RightArrowStep();
  FallTest();
  if (keys.left) LeftArrowStep();
  LeftStepRule();
  if (keys.jump && !airborne) JumpStart();
  if (airborne) AirborneStep();

  collisionMap.CheckLanding(scrollX, playerX, playerY, prevY, airborne);

  if (keys.fire && !shotActive) ShotFire();
  ShotSteering(keys.left, keys.right);
  if (shotActive) ShotFlight();
  if (shotActive) HitTest();
  ContactTest();

  // Last, so that leaving stands over whatever else the frame stored.
  if (keys.leave) gameState = Reset;
}

void RunPlayFrame(const TileMap& tileMap, const CollisionMap& collisionMap) {
  // The keys do not change within a frame: the platform takes them in between frames.
  const PlayKeys keys = HeldPlayKeys();
  ClearScreen();

  RunPlayRules(collisionMap, keys);

  nowCount = GetMillis();
  animFrame4 = nowCount / AnimationMillis % 4;
  animFrame2 = nowCount / AnimationMillis % 2;

  DrawPlayPicture(tileMap);
  DrawLevelNotice();
  PresentFrame();
}

void DrawPlayPicture(const TileMap& tileMap) {
  DrawImage(bgX, bgY, stripImage, false);
  tileMap.Draw(scrollX);
  DrawImageScaled(playerX, playerY, 2.0, 0.0, playerImage, true, playerFacingLeft);
  DrawImageScaled(enemyX, enemyY, 2.0, 0.0, enemyImage, true, false);
  if (shotActive) DrawImage(shotX, shotY, shotImage, true);

  SetTextSize(30);
  DrawTextFormat(0, 0, MakeColor(255, 255, 255), "SCORE : %d", score);
  DrawTextFormat(200, 0, MakeColor(255, 0, 0), "HITPOINT : %d", hitPoint);
}
