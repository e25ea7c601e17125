// A level in a Tiled map (.tmx), as the Tiled editor saves one: the two tile layers "map" and
// "collision", 144 x 27 cells each, in Tiled's default CSV layer format. tessarun-level import
// turns it into map.csv and collision.csv; the generator writes the shipped level as one
// (tiled/tessarun.tmx).
//
// A cell's global tile id (gid) names a tile of one of the map's tilesets: the tileset with the
// largest firstgid at or below it, the tile gid - firstgid in it. The tilesets are told apart by
// name: a tileset in its own file by the file's name ("tiles.tsx" is "tiles"), one embedded in
// the map by its name attribute; so the map is read on its own, without its tileset files.
// - Layer "map" takes the tiles of tileset "tiles", the game's tile sheet: tile n is map.csv's
//   n, 0 to 15 (the first 16 of the sheet's top row; Tiled offers the backdrop around them too).
// - Layer "collision" takes the marks of tileset "collision": 0 open, 1 solid.
// - An empty cell (gid 0) is the game's empty tile 0, and an open cell.
// Refused, with the line and column (in bytes, from 1) where the map says it: what is not
// well-formed XML (as Tiled's own reader refuses it: a second map after the first too),
// a map or layer of another size, a layer missing or twice, an infinite map, a layer stored
// another way (base64, compressed or not, or XML tile elements), a tile from no tileset or from
// one the layer does not take, a tile beyond the game's, a flipped or rotated tile (the game
// draws its tiles only as they are).
#pragma once

#include <string>
#include <string_view>

#include "stage/level_file.h"

struct TiledLevel {
  LevelNumbers map;        // every cell 0 to 15
  LevelNumbers collision;  // every cell 0 or 1
};

// Reads the bytes of a map. Gives false, and the first problem met, for a map the game cannot
// use; a map that reads leaves every cell of both grids set.
bool ReadTiledMap(std::string_view xml, TiledLevel& level, LevelProblem& problem);

// Reads the map file named (UTF-8). Throws LevelFileError, "FILE:LINE:COLUMN: message" or
// "FILE: cannot open it...", when it cannot be read or is refused.
TiledLevel LoadTiledMap(const std::string& file);
