// The pictures and the music that start-up loads once and the screens use until the end.
// A file that fails to load leaves -1 in its handle, and drawing or playing it does nothing.
#pragma once

#include <cstdint>

extern int32_t titleImage;
extern int32_t titleBgm;
extern int32_t stripImage;  // "img/tiled.png" whole: the backdrop behind the level
extern int32_t winImage;
extern int32_t loseImage;
extern int32_t shotImage;
extern int32_t playerIdleImages[2];
extern int32_t playerRunImages[4];
extern int32_t playerDamagedImages[2];
extern int32_t playerJumpImages[4];
extern int32_t enemyImages[4];
extern int32_t enemyDamagedImages[2];

// Loads every file above, in this order.
void LoadAssets();
