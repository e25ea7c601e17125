// Loading the level's pictures and drawing them.
#include "stage/tile_map.h"

#include "files/game_files.h"
#include "files/game_pictures.h"
#include "platform/platform.h"

int32_t tileImages[16];

constexpr int TileSize = 40;

TileMap::TileMap() : cell{} {
  LoadGamePictureFrames("img/tiled.png", 16, 16, 1, TileSize, TileSize, tileImages);
  const LevelNumbers level = LoadLevelFile(RequiredGameFilePath("map.csv").c_str(), 15);
  for (int column = 0; column < LevelColumns; ++column)
    for (int row = 0; row < LevelRows; ++row)
      if (int n = level.cell[column][row]; n != LevelNumbers::NoValue)
        cell[column][row] = tileImages[n];
}

void TileMap::Draw(int32_t scrollX) const {
  // Unseen (a seek while watching a run), the 3888 draws would each do nothing.
  if (!FrameIsSeen()) return;
  for (int column = 0; column < LevelColumns; ++column) {
    const int x = column * TileSize + scrollX;
    for (int row = 0; row < LevelRows; ++row) {
      const int y = row * TileSize;
      DrawImageStretched(x, y, x + TileSize, y + TileSize, cell[column][row], true);
    }
  }
}
