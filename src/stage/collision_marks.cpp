// Cutting the collision grid's marks from their sheet: the game's one use of the platform for the
// ground, apart from the landing test so that a program that only plays the rules needs no
// platform (it keeps the marks of a sheet never cut: collision_map.h).
#include "files/game_pictures.h"
#include "stage/collision_map.h"

void CollisionMap::CutMarks() {
  LoadGamePictureFrames("img/hit.png", 2, 2, 1, CellSize, CellSize, hitImages);
  KeepMarksDistinct();
}
