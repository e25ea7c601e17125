// The level in play: read once at start (stage/level.h), its maps built from the numbers, and
// while the player plays, read again whenever one of its files is saved, so that a level maker
// sees each save in the running game. One object holds it, updated in place, with the names
// (SHA-256s) of the level playing now.
//
// The level comes from map.csv and collision.csv, found where the game finds its files, or from
// a Tiled map (tessarun --level LEVEL.tmx). Its files are watched through the platform
// (WatchFiles) before they are read, so that no save slips in between; a few times a second the
// game asks whether one changed. What a level maker can expect, and the choices behind it:
// - A save is read at the first look after the files have stopped changing: a save seen being
//   written is left to finish (an editor that truncates a file and writes it, or writes beside
//   it and renames), and shows 250 to 500 ms after its last write.
// - A file that cannot be read or is refused keeps the level playing as it was, and the problem
//   is shown on every screen (LevelNotice), in the words the game gives at start and
//   `tessarun-level check` gives: "collision.csv:12:87: value 2 is outside 0 to 1", one line a
//   file, until a save mends it; said once on stderr. A file left empty is taken for a save
//   still being written, not for a level of nothing: it is refused too, until the write that
//   follows it.
// - Files that give the level that is playing again (the same bytes; of a Tiled map, the same
//   two layers) change nothing but clear the notice: play goes on.
// A run being watched keeps the level it was played on: its level follows no saves.
#pragma once

#include <memory>
#include <string>

#include "stage/collision_map.h"
#include "stage/level.h"
#include "stage/tile_map.h"

class Level {
 public:
  enum Saves { FollowSaves, IgnoreSaves };

  // Finds the level of the Tiled map `tiledMap` (UTF-8), or when that is "" of map.csv and
  // collision.csv, watches its files when it follows saves, and reads them. Throws
  // MissingGameFile or LevelFileError as the game's start-up reports them.
  Level(const std::string& tiledMap, Saves saves);
  // Builds the maps from the numbers read, cutting the tiles and the marks: once the platform
  // has started, before the first frame.
  void BuildMaps();

  const TileMap& tileMap() const { return *tileMap_; }
  const CollisionMap& collisionMap() const { return *collisionMap_; }
  // The names of the level playing now.
  const LevelName& name() const { return name_; }

  // Between frames: looks for a save at most every LookMillis of the platform's clock, and
  // reads the files once a save has been seen and they have stopped changing. True when a new
  // level is in place: the maps changed in place and the names with them.
  bool LookForSave();
  static constexpr int LookMillis = 250;
  // Whether it follows saves at all, and whether a save has been seen that is to be read at a
  // look once its writing is over.
  bool FollowsSaves() const { return saves_ == FollowSaves; }
  bool SaveSeen() const { return saveSeen_; }

 private:
  LevelSource source_;
  Saves saves_;
  LevelFiles files_;  // what the level playing was read from
  LevelName name_;
  std::unique_ptr<TileMap> tileMap_;
  std::unique_ptr<CollisionMap> collisionMap_;
  int lastLook_ = 0;
  bool saveSeen_ = false;
};
