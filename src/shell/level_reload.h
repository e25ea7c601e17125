// The level the game plays, read at start and read again whenever one of its files is saved,
// so that a level maker sees each save in the running game.
//
// The level comes from map.csv and collision.csv, found where the game finds its files, or from
// a Tiled map (tessarun --level LEVEL.tmx). Its files are watched through the platform
// (WatchFiles); a few times a second the game asks whether one changed. What a level maker can
// expect, and the choices behind it:
// - A save is read at the first look after the files have stopped changing: a save seen being
//   written is left to finish (an editor that truncates a file and writes it, or writes beside
//   it and renames), and shows 250 to 500 ms after its last write.
// - A file that cannot be read or is refused keeps the level playing as it was, and the problem
//   is shown on every screen (LevelNotice), in the words the game gives at start and
//   `tessarun-level check` gives: "collision.csv:12:87: value 2 is outside 0 to 1", one line a
//   file, until a save mends it. A file left empty is taken for a save still being written, not
//   for a level of nothing: it is refused too, until the write that follows it.
// - Files that give the level that is playing again (the same bytes; of a Tiled map, the same
//   two layers) change nothing but clear the notice: play goes on.
#pragma once

#include <memory>
#include <string>

#include "stage/collision_map.h"
#include "stage/tile_map.h"

class LevelReload {
 public:
  // Reads the level, of the Tiled map `tiledMap` (UTF-8) or, when that is "", of map.csv and
  // collision.csv as the game always has (cutting the tiles and the marks), and watches its
  // files. Throws MissingGameFile or LevelFileError as the game's start-up reports them.
  explicit LevelReload(const std::string& tiledMap);

  const TileMap& tileMap() const { return *tileMap_; }
  const CollisionMap& collisionMap() const { return *collisionMap_; }
  // The SHA-256s that name the level in runs: of map.csv's and collision.csv's bytes; of a
  // Tiled map's level, those of the two files `tessarun-level import` writes from it, so a run
  // verifies in the folder the map was imported into. LevelSha256 names its best run.
  const std::string& mapSha256() const { return mapSha256_; }
  const std::string& collisionSha256() const { return collisionSha256_; }
  const std::string& levelSha256() const { return levelSha256_; }

  // Between frames: looks for a save at most every LookMillis of the platform's clock, and
  // reads the files once a save has been seen and they have stopped changing. True when a new
  // level is in place, the maps changed in place and the names above with them.
  bool LookForSave();
  static constexpr int LookMillis = 250;
  // A save has been seen and is to be read at a look after its writing is over.
  bool SaveSeen() const { return saveSeen_; }

 private:
  struct Files;
  bool ReadFiles(Files& files, std::string& problems) const;
  void Name(const std::string& mapBytes, const std::string& collisionBytes);

  std::string tiledMap_;
  std::string mapPath_, collisionPath_;  // the CSV files, as found at start
  std::unique_ptr<TileMap> tileMap_;
  std::unique_ptr<CollisionMap> collisionMap_;
  std::string mapBytes_, collisionBytes_;  // what the level playing was read from
  std::string mapSha256_, collisionSha256_, levelSha256_;
  int lastLook_ = 0;
  bool saveSeen_ = false;
};
