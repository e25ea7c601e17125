// The level's pictures: which of the 16 tiles each of its 144 x 27 cells shows, and the drawing
// of the level at the current scroll.
#pragma once

#include <cstdint>

#include "stage/level_file.h"

// The 16 tiles of 40 x 40, cut from the top row of "img/tiled.png".
extern int32_t tileImages[16];

class TileMap {
 public:
  // Cuts the tiles and places `level`, whose cells are tile numbers 0 to 15 or NoValue.
  explicit TileMap(const LevelNumbers& level);
  // Another level in place of this one, with the same tiles: no picture is cut again.
  void Place(const LevelNumbers& level);

  // Draws every cell at the play's scrollX, column by column, each column from the top; a cell
  // outside the screen or without a picture is passed on all the same, and draws nothing.
  void Draw(int32_t scrollX) const;

  // The picture handle of cell (column, row), or 0 where none is stored.
  int32_t At(int column, int row) const { return cell[column][row]; }

 private:
  int32_t cell[LevelColumns][LevelRows];
};
