// Loading the level's pictures and drawing them.
#include "stage/tile_map.h"

#include "files/game_pictures.h"
#include "platform/platform.h"

// Turns a level's tile numbers into picture handles once, when a level is placed, so that drawing
// only walks the stored handles.
int32_t tileImages[16];

TileMap::TileMap(const LevelNumbers& level) : cell{} {
  // Must come before Place, which copies the handles out of tileImages.
  LoadGamePictureFrames("img/tiled.png", 16, 16, 1, CellSize, CellSize, tileImages);
  Place(level);
}

void TileMap::Place(const LevelNumbers& level) {
  for (int column = 0; column < LevelColumns; ++column)
    for (int row = 0; row < LevelRows; ++row) {
      const int n = level.cell[column][row];
      // NoValue is -1 and would index before the array.
      cell[column][row] = n == LevelNumbers::NoValue ? 0 : tileImages[n];
    }
}

void TileMap::Draw(int32_t scrollX) const {
  for (int column = 0; column < LevelColumns; ++column) {
    // With scrollX -100, column 3 starts at 120 - 100 = 20.
    const int x = column * CellSize + scrollX;
    for (int row = 0; row < LevelRows; ++row) {
      const int y = row * CellSize;
      DrawImageStretched(x, y, x + CellSize, y + CellSize, cell[column][row], true);
    }
  }
}
