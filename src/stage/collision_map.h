// The level's ground: which cells carry the player, and the landing test that sets the player
// on the ground or lets it fall.
#pragma once

#include <cstdint>

#include "stage/level_file.h"

// Two pictures cut from "img/hit.png" that are never drawn: their handles are the marks of the
// collision grid, hitImages[0] for an open cell and hitImages[1] for a solid one.
extern int32_t hitImages[2];

class CollisionMap {
 public:
  // The ground of numbers read already (stage/level.h: 0 open, 1 solid, NoValue open), with
  // the marks as they stand: cut by CutMarks, or for a program that loads no pictures (the
  // verifier, the solver, the board) never cut, in which case they get two values of their
  // own, as a sheet that failed to load.
  explicit CollisionMap(const LevelNumbers& level);
  // Another level in place of this one, with the same marks: no picture is cut again.
  void Place(const LevelNumbers& level);
  // Cuts the marks from "img/hit.png", where the game finds it (collision_marks.cpp).
  static void CutMarks();

  // Lands a player whose last step went down onto the top of a solid cell with an open cell
  // above it, then lets a standing player fall where both cells under its feet are open. The
  // play frame hands in its player: the centre on the screen, the y of a frame before, whether
  // it is in the air, and the scroll that turns screen x into level x. A landing puts playerY
  // and prevY on the cell's top and clears airborne; a fall sets airborne.
  void CheckLanding(int32_t scrollX, int32_t playerX, int32_t& playerY, int32_t& prevY,
                    bool& airborne) const;

  // The mark held by cell (column, row). Outside the level (a player falling below it) there is
  // nothing: 0, neither solid nor open.
  int32_t At(int column, int row) const;

 private:
  static void KeepMarksDistinct();
  bool IsSolid(int column, int row) const { return At(column, row) == hitImages[1]; }
  bool IsOpen(int column, int row) const { return At(column, row) == hitImages[0]; }

  int32_t cell[LevelColumns][LevelRows];
};
