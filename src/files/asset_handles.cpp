// The handles of the pictures and the music, 0 until LoadAssets fills them (assets.h). The play
// rules choose among the pictures, so the handles stand apart from their loading, which needs
// the platform: a program that only plays the rules (the verifier, the board) links these alone.
#include "files/assets.h"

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
