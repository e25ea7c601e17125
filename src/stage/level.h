// The level as one read of its files gives it: the numbers of its two grids, the very bytes
// they were read from, and the SHA-256s of those bytes, which name the level in runs. Every
// program reads a level this way, once: the game (shell/level.h, which also follows its saves),
// the tools and the board. The maps are built from the numbers (stage/tile_map.h,
// stage/collision_map.h).
//
// A level comes from map.csv and collision.csv, found where the game finds its files
// (files/game_files.h), or from a Tiled map (stage/tiled_map.h); a Tiled map's level is named
// by the two files `tessarun-level import` writes from it, so that its runs verify in the folder
// it is imported into.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stage/level_file.h"

// The names of a level in runs: the SHA-256s of map.csv's and collision.csv's bytes (64
// lower-case hex digits), and of the two together, which names the level's best run.
struct LevelName {
  std::string mapSha256;
  std::string collisionSha256;
  std::string levelSha256;

  bool operator==(const LevelName&) const = default;
};

// The SHA-256 of map.csv's bytes followed by collision.csv's.
std::string LevelSha256(std::string_view mapBytes, std::string_view collisionBytes);
LevelName NameOfLevel(std::string_view mapBytes, std::string_view collisionBytes);

struct LevelFiles {
  LevelNumbers map;        // every cell 0 to 15, or NoValue
  LevelNumbers collision;  // every cell 0 or 1, or NoValue
  std::string mapBytes;
  std::string collisionBytes;

  LevelName Name() const { return NameOfLevel(mapBytes, collisionBytes); }
};

// Where a level's files are.
struct LevelSource {
  std::string tiledMap;  // a Tiled map (UTF-8), or "" for the two CSV files:
  std::string mapPath;
  std::string collisionPath;

  // The files to watch for saves: the Tiled map, or the two CSV files.
  std::vector<std::string> Files() const;
};

// The Tiled map `tiledMap`, or when that is "", map.csv and collision.csv where the game finds
// its files. Throws MissingGameFile, naming every place looked in, for a CSV file found nowhere.
LevelSource FindLevel(const std::string& tiledMap);

// Reads the level as the game does at start: throws LevelFileError for the first problem of
// map.csv, else of collision.csv, or of the Tiled map.
LevelFiles LoadLevel(const LevelSource& source);

// Reads the level again for a save: false when it cannot be used, and in `problems` each file's
// first problem as `tessarun-level check` names it, one line a file. A file left empty is taken
// for a save still being written, not for a level of nothing.
bool ReadSavedLevel(const LevelSource& source, LevelFiles& files, std::string& problems);
