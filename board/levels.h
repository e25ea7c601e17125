// The levels a board holds, and so ranks runs of. Each is named as the game names a level's best
// run: the first 12 hex digits of the SHA-256 of its map.csv bytes followed by its collision.csv
// bytes (LevelSha256); a run names its level by the two files' own SHA-256s.
//
// The game's own level is found as the game finds it (files/game_files.h: the working
// directory, the program's folder, the installed share/tessarun), and each --level DIR adds a
// level maker's folder: map.csv and collision.csv, or one Tiled map (.tmx), whose level is
// named by the two files `tessarun-level import` makes of it, as the game names it.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "stage/collision_map.h"
#include "stage/level.h"

struct BoardLevel {
  std::string id;    // 12 hex digits
  std::string name;  // the game's own is "Tessarun"; a folder's, the folder's (or map's) name
  std::string mapSha256, collisionSha256, levelSha256;
  // The level's two files, as read at start.
  std::string mapBytes, collisionBytes;
  // The ground runs are played on, built once from the numbers read; only read after, by any
  // number of threads at once.
  std::shared_ptr<const CollisionMap> ground;

  LevelName Name() const { return {mapSha256, collisionSha256, levelSha256}; }
};

// A level the board cannot hold: why, in the level tool's words ("map.csv:3:7: ...").
class LevelRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The game's own level, found as the game finds it (files/game_files.h: the working directory,
// the program's folder, and ../share/tessarun beside it). Throws LevelRefused.
BoardLevel LoadGameLevel();
// The level in a level maker's folder `dir`. Throws LevelRefused.
BoardLevel LoadLevelFolder(const std::string& dir);

class BoardLevels {
 public:
  // Adds a level; one already held (the same files) is not added twice. Gives the one held.
  // Throws LevelRefused for another level of the same id.
  const BoardLevel& Add(BoardLevel level);

  const std::vector<BoardLevel>& All() const { return levels_; }
  // The level of this id, or of these files; null when the board does not hold it.
  const BoardLevel* ById(const std::string& id) const;
  const BoardLevel* ByFiles(const std::string& mapSha256, const std::string& collisionSha256) const;

 private:
  std::vector<BoardLevel> levels_;
};
