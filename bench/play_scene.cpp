// The started game and the mid-scroll play frame: see play_scene.h.
#include "play_scene.h"

#include <cstdio>

#include "files/assets.h"
#include "platform/platform.h"
#include "play/play_frame.h"
#include "play/play_state.h"
#include "shell/screens.h"

namespace bench {

bool StartGame(StartedGame& game) {
  SetWindowed(1);
  SetWindowTitle("Tessarun");
  if (InitPlatform() != 0) {
    std::fprintf(stderr, "cannot start the game: %s\n", PlatformError());
    return false;
  }
  SetScreenMode(1920, 1080, 32, 60);
  DrawToBackBuffer();
  try {
    game.level = std::make_unique<Level>("", Level::IgnoreSaves);
  } catch (const std::runtime_error& error) {  // LevelFileError or MissingGameFile
    std::fprintf(stderr, "cannot read the level: %s\n", error.what());
    return false;
  }
  game.level->BuildMaps();
  LoadAssets();
  ResetFrame(game.player);
  return true;
}

void HoldMidScroll() {
  gameState = Play;
  // 1210 pixels into the level: its columns cut at both sides of the screen. The strip moves
  // at 3/10 of the level's speed.
  scrollX = -1210;
  bgX = -363;
  playerX = 960;
  playerY = 830;
  airborne = false;
  playerFacingLeft = true;
  // In flight, clear of the enemy: no hit, so the score line stays the same.
  shotActive = true;
  shotX = 700;
  shotY = 800;
  shotVelocity = 0;
}

void RunMidScrollFrame(StartedGame& game) {
  HoldMidScroll();
  RunPlayFrame(game.level->tileMap(), game.level->collisionMap(), game.player.Keys(), game.player);
}

void RunRecordedMidScrollFrame(StartedGame& game, RunRecorder& recorder) {
  HoldMidScroll();
  const KeySet keys = game.player.Keys();
  recorder.BeforeFrame(keys);
  RunPlayFrame(game.level->tileMap(), game.level->collisionMap(), keys, game.player);
  recorder.AfterFrame(Play);
}

}  // namespace bench
