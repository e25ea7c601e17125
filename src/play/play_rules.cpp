// The rules of every screen's frame: see play_rules.h.
//
// A frame of play's order is part of how the game feels: the pictures are chosen before the
// keys move the player, the landing test sees the movement just made, the shot steps follow the
// landing. No step ends the frame early; when several steps store a new gameState, the last one
// stands, and the Play screen ends before the next frame.
#include "play/play_rules.h"

#include "files/assets.h"
#include "play/movement.h"
#include "play/play_state.h"
#include "play/shot_and_enemy.h"
#include "stage/collision_map.h"

void TitleRules(KeySet keys) {
  if (keys.Has(GameKey::Enter)) gameState = Play;
  resetView();
}

void RunPlayRules(const CollisionMap& collisionMap, KeySet keys) {
  playerImage = playerIdleImages[animFrame2];
  enemyImage = enemyImages[animFrame4];

  const bool right = keys.Has(GameKey::Right);
  const bool left = keys.Has(GameKey::Left);
  if (right) RightArrowStep();
  FallTest();
  if (left) LeftArrowStep();
  LeftStepRule();
  if (keys.Has(GameKey::B) && !airborne) JumpStart();
  if (airborne) AirborneStep();

  collisionMap.CheckLanding(scrollX, playerX, playerY, prevY, airborne);

  if (keys.Has(GameKey::Space) && !shotActive) ShotFire();
  ShotSteering(left, right);
  if (shotActive) ShotFlight();
  if (shotActive) HitTest();
  ContactTest();

  // Last, so that leaving stands over whatever else the frame stored.
  if (keys.Has(GameKey::Escape)) gameState = Reset;
}

void EndScreenRules(KeySet keys) {
  if (keys.Has(GameKey::Space)) gameState = Reset;
}

void RunFrameRules(const CollisionMap& collisionMap, KeySet keys) {
  switch (gameState) {
    case Reset:
      StoreStartingValues();
      break;
    case Title:
      TitleRules(keys);
      break;
    case Play:
      RunPlayRules(collisionMap, keys);
      break;
    case Lose:
    case Win:
      EndScreenRules(keys);
      break;
    default:
      break;
  }
}

bool EscapeLookFollows(int32_t screen) {
  return (screen == Play || screen == Lose || screen == Win) && gameState == Reset;
}
