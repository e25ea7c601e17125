// Loading the level's ground, and the landing test: the only contact between the player and
// the level. There is no collision from the side or from below: the player rises through solid
// cells when it jumps and walks through them; only the top of a solid cell with an open cell
// above it carries the player.
#include "stage/collision_map.h"

int32_t hitImages[2];

// The marks are never drawn, but the landing test needs two different values. A sheet that
// failed to load, or marks never cut, leave the same value in both, which would make every cell
// open and solid at once.
void CollisionMap::KeepMarksDistinct() {
  if (hitImages[0] == hitImages[1]) {
    hitImages[0] = -1;
    hitImages[1] = -2;
  }
}

CollisionMap::CollisionMap(const LevelNumbers& level) : cell{} {
  KeepMarksDistinct();
  Place(level);
}

void CollisionMap::Place(const LevelNumbers& level) {
  for (int column = 0; column < LevelColumns; ++column)
    for (int row = 0; row < LevelRows; ++row) {
      const int n = level.cell[column][row];
      cell[column][row] = n == LevelNumbers::NoValue ? 0 : hitImages[n];
    }
}

int32_t CollisionMap::At(int column, int row) const {
  if (column < 0 || column >= LevelColumns || row < 0 || row >= LevelRows) return 0;
  return cell[column][row];
}

void CollisionMap::CheckLanding(int32_t scrollX, int32_t playerX, int32_t& playerY, int32_t& prevY,
                                bool& airborne) const {
  // The player's box, 60 x 100 about its centre, in level x. Every division truncates towards
  // zero, as the game always has: -39 to 39 all give 0.
  const int32_t left = playerX - 30 - scrollX;
  const int32_t right = playerX + 30 - scrollX;
  const int32_t top = playerY - 50;
  const int32_t bottom = playerY + 50;
  const int32_t dy = playerY - prevY;
  const int32_t lc = left / CellSize;
  const int32_t rc = right / CellSize;
  const int32_t tr = top / CellSize;
  const int32_t br = bottom / CellSize;

  // Far above the screen (playerY 10 or less) nothing happens at all.
  if (tr < 0 || br < 0) return;

  for (int32_t r = tr; r <= br; ++r) {
    for (int32_t c = lc; c <= rc; ++c) {
      if (!IsSolid(c, r)) continue;
      const bool touches = left <= CellSize * c + CellSize && CellSize * c <= right &&
                           top <= CellSize * r + CellSize && CellSize * r <= bottom;
      if (!touches) continue;
      // The landing window: the bottom edge 1 to 16 pixels into the cell's top.
      const int32_t depth = bottom - CellSize * r;
      if (depth <= 0 || depth > 16) continue;
      if (!IsOpen(c, r - 1)) continue;
      if (dy <= 0) continue;
      playerY = CellSize * r - 50;
      prevY = playerY;
      airborne = false;
    }
  }

  // The ground test works from playerY as it is now: after a landing, the row landed on.
  const int32_t footRow = (playerY + 50) / CellSize;
  if (airborne) return;
  if (IsOpen(lc, footRow) && IsOpen(rc, footRow)) airborne = true;
}
