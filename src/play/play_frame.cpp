// One frame of play: see play_frame.h.
#include "play/play_frame.h"

#include "files/assets.h"
#include "platform/platform.h"
#include "play/play_rules.h"
#include "play/play_state.h"
#include "stage/level_notice.h"
#include "stage/tile_map.h"

namespace {
constexpr int AnimationMillis = 150;  // every picture changes together, every 150 ms
}

void RunPlayFrame(const TileMap& tileMap, const CollisionMap& collisionMap, KeySet keys,
                  FrameInput& input) {
  RunPlayRules(collisionMap, keys);

  nowCount = input.Millis();
  animFrame4 = nowCount / AnimationMillis % 4;
  animFrame2 = nowCount / AnimationMillis % 2;

  // The text size outlives the frame: the end screens draw their line at it, seen or not.
  SetTextSize(30);
  if (input.Seen()) {
    ClearScreen();
    DrawPlayPicture(tileMap);
    DrawLevelNotice();
  }
  input.ShowFrame();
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
