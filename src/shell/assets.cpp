// Loading the title, end-screen and play pictures and the title music.
#include "shell/assets.h"

#include "platform/platform.h"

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
  titleImage = LoadImage("img/start.png");
  titleBgm = LoadSound("sound/titleBgm.mp3", 3);
  stripImage = LoadImage("img/tiled.png");
  winImage = LoadImage("img/win.png");
  loseImage = LoadImage("img/loose.png");
  shotImage = LoadImage("img/shot.png");
  LoadImageFrames("img/player.png", 2, 2, 1, 30, 50, playerIdleImages);
  LoadImageFrames("img/playerRun.png", 4, 4, 1, 30, 50, playerRunImages);
  LoadImageFrames("img/playerDamaged.png", 2, 2, 1, 30, 50, playerDamagedImages);
  LoadImageFrames("img/jump.png", 4, 4, 1, 30, 50, playerJumpImages);
  LoadImageFrames("img/enemy.png", 4, 4, 1, 30, 30, enemyImages);
  LoadImageFrames("img/enemyDamaged.png", 2, 2, 1, 30, 30, enemyDamagedImages);
}
