// Loading the title, end-screen and play pictures and the title music.
#include "shell/assets.h"

#include "platform/platform.h"
#include "shell/game_files.h"

// Loads the game's pictures and title music once and keeps the handles in globals. LoadAssets
// turns each relative path into a full one with GameFilePath, hands it to the platform's loader
// and stores the number that comes back; until then the globals hold 0. StartGame calls it after
// InitPlatform has succeeded and the level's maps are built.
int32_t titleImage;
int32_t titleBgm;
int32_t stripImage;
int32_t winImage;
int32_t loseImage;
int32_t shotImage;
int32_t playerIdleImages[2];
int32_t playerRunImages[4];
int32_t playerDamagedImages[2];
int32_t playerJumpImages[4];
int32_t enemyImages[4];
int32_t enemyDamagedImages[2];

void LoadAssets() {
  titleImage = LoadImage(GameFilePath("img/start.png").c_str());
  titleBgm = LoadSound(GameFilePath("sound/titleBgm.mp3").c_str(), 3);
  stripImage = LoadImage(GameFilePath("img/tiled.png").c_str());
  winImage = LoadImage(GameFilePath("img/win.png").c_str());
  loseImage = LoadImage(GameFilePath("img/loose.png").c_str());
  shotImage = LoadImage(GameFilePath("img/shot.png").c_str());
  // In each LoadImageFrames call the first count equals the length of the array passed last, here
  // 2 for playerIdleImages[2]; change the two together, as the array is passed without its size.
  LoadImageFrames(GameFilePath("img/player.png").c_str(), 2, 2, 1, 30, 50, playerIdleImages);
  LoadImageFrames(GameFilePath("img/playerRun.png").c_str(), 4, 4, 1, 30, 50, playerRunImages);
  LoadImageFrames(GameFilePath("img/playerDamaged.png").c_str(), 2, 2, 1, 30, 50,
                  playerDamagedImages);
  LoadImageFrames(GameFilePath("img/jump.png").c_str(), 4, 4, 1, 30, 50, playerJumpImages);
  LoadImageFrames(GameFilePath("img/enemy.png").c_str(), 4, 4, 1, 30, 30, enemyImages);
  LoadImageFrames(GameFilePath("img/enemyDamaged.png").c_str(), 2, 2, 1, 30, 30,
                  enemyDamagedImages);
}
