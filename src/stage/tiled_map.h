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
// The map is orthogonal, its tiles 40 x 40 pixels (the game's cells), and it holds both of the
// game's tilesets, or none of its layers could be the game's.
//
// Refused, with the line and column (in bytes, from 1) where the map says it, every problem at
// once, so that a map made anew in Tiled is mended in one go: a map not orthogonal, of another
// size or other tiles, infinite; a tileset of the game's missing; a layer missing (or named
// otherwise only in case) or twice, of another size, stored another way (base64, compressed or
// not, or XML tile elements); a tile from no tileset or from one the layer does not take, a tile
// beyond the game's, a flipped or rotated tile (the game draws its tiles only as they are).
// Where the file is not well-formed XML (as Tiled's own reader refuses it: a second map after
// the first too) or not a map, that is the one problem said. Within a layer's tile numbers, a
// fault of the CSV itself (a stray character, a missing number, too many) ends that layer's
// reading: the numbers after it would be told wrong.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stage/level_file.h"

struct TiledLevel {
  LevelNumbers map;        // every cell 0 to 15
  LevelNumbers collision;  // every cell 0 or 1
};

// What reading a map gave: the level, whole when there is no problem, and the problems.
struct TiledMapReading {
  TiledLevel level{};
  // The first problems found (at most MaxKeptProblems, those of the map as a whole before those
  // of its cells), in file order, and how many there are in all.
  static constexpr size_t MaxKeptProblems = LevelFileReader::MaxKeptProblems;
  std::vector<LevelProblem> problems;
  int64_t problemCount = 0;
};

// Reads the bytes of a map.
TiledMapReading ReadTiledMap(std::string_view xml);

// Reads the map file named (UTF-8), problems and all. Throws LevelFileError, "FILE: cannot open
// it...", when it cannot be read.
TiledMapReading ReadTiledMapFile(const std::string& file);
// As ReadTiledMapFile, but a map with problems is refused: LevelFileError names the first, as
// "FILE:LINE:COLUMN: message", and says how many more `tessarun-level import` lists.
TiledLevel LoadTiledMap(const std::string& file);
