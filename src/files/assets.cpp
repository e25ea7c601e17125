// Loading the title, end-screen and play pictures and the title music.
#include "files/assets.h"

#include "files/game_files.h"
#include "files/game_pictures.h"
#include "platform/platform.h"

void LoadAssets() {
  titleImage = LoadGamePicture("img/start.png");
  // Music found nowhere is reported by GameFilePath, which returns the bare name, and LoadSound
  // then fails on it.
  titleBgm = LoadSound(GameFilePath("sound/titleBgm.mp3").c_str(), 3);
  stripImage = LoadGamePicture("img/tiled.png");
  winImage = LoadGamePicture("img/win.png");
  loseImage = LoadGamePicture("img/loose.png");
  shotImage = LoadGamePicture("img/shot.png");
  // The count must not exceed the handle array's length, since only a pointer is passed. Here 2
  // frames across and 1 down, of 30 x 50, need a picture of at least 60 x 50.
  LoadGamePictureFrames("img/player.png", 2, 2, 1, 30, 50, playerIdleImages);
  LoadGamePictureFrames("img/playerRun.png", 4, 4, 1, 30, 50, playerRunImages);
  LoadGamePictureFrames("img/playerDamaged.png", 2, 2, 1, 30, 50, playerDamagedImages);
  LoadGamePictureFrames("img/jump.png", 4, 4, 1, 30, 50, playerJumpImages);
  LoadGamePictureFrames("img/enemy.png", 4, 4, 1, 30, 30, enemyImages);
  LoadGamePictureFrames("img/enemyDamaged.png", 2, 2, 1, 30, 30, enemyDamagedImages);
}
