// The level as a Tiled map, for level makers who edit it in the Tiled editor: tiled/tessarun.tmx
// with its two tilesets beside it, tiles.tsx (the game's own tile sheet, img/tiled.png) and
// collision.tsx (collision.png, the marks made here). tessarun-level import turns the map back
// into map.csv and collision.csv, byte for byte the ones MapCsv and CollisionCsv write.
//
// The map is written as Tiled 1.8 saves it, so that a save from Tiled changes only what the level
// maker changed: two tile layers, "map" and "collision", in Tiled's default CSV encoding, the
// tilesets in files of their own.
#pragma once

#include <string>

#include "image.h"
#include "level_layout.h"

// The tile sheet is cut by Tiled into 40 x 40 tiles across the whole picture, backdrop and all:
// the game's 16 tiles are the first of its top row, the others pieces of the backdrop.
constexpr int TiledTilesFirstGid = 1;
constexpr int TiledCollisionFirstGid = TiledTilesFirstGid + (5760 / 40) * (1080 / 40);

// tessarun.tmx. A cell's gid is 0 (Tiled's empty cell) where the game has its empty tile 0 or an
// open cell, so that the map shows only what is there.
std::string TiledMap(const LevelGrid& level);
// tiles.tsx, on ../img/tiled.png.
std::string TiledTilesTileset();
// collision.tsx, on collision.png: tile 0 open, tile 1 solid, numbered as collision.csv numbers
// them.
std::string TiledCollisionTileset();
// collision.png: the two marks, 80 x 40.
Image MakeCollisionMarks();
