// Reading the level again at each save: see level_reload.h.
#include "shell/level_reload.h"

#include <cstdio>

#include "files/game_files.h"
#include "files/sha256.h"
#include "files/whole_file.h"
#include "platform/platform.h"
#include "runs/run_file.h"
#include "stage/level_file.h"
#include "stage/level_notice.h"
#include "stage/tiled_map.h"

// What one reading of the level's files gave.
struct LevelReload::Files {
  LevelNumbers map, collision;
  std::string mapBytes, collisionBytes;
};

namespace {

// One CSV file read for a save: its numbers and bytes, or its problem added to `problems`.
bool ReadSavedFile(const std::string& path, int maxValue, LevelNumbers& numbers, std::string& bytes,
                   std::string& problems) {
  std::string problem;
  try {
    const LevelFileReader reader = ReadLevelFile(path.c_str(), maxValue, &bytes);
    if (bytes.empty())
      problem = path + ": the file is empty; waiting for the save to be written";
    else if (reader.problemCount() > 0)
      problem = LevelFileError(path, reader.problems().front(), reader.problemCount() - 1).what();
    else
      numbers = reader.numbers();
  } catch (const LevelFileError& error) {
    problem = error.what();
  }
  if (problem.empty()) return true;
  problems += (problems.empty() ? "" : "\n") + problem;
  return false;
}

}  // namespace

LevelReload::LevelReload(const std::string& tiledMap) : tiledMap_(tiledMap) {
  if (tiledMap_.empty()) {
    // As the game has always read them: the tiles cut, map.csv read, the marks cut,
    // collision.csv read, each step's failure the one reported.
    tileMap_ = std::make_unique<TileMap>();
    collisionMap_ = std::make_unique<CollisionMap>();
    mapPath_ = RequiredGameFilePath("map.csv");
    collisionPath_ = RequiredGameFilePath("collision.csv");
    FileError error;
    if (!ReadWholeFile(mapPath_, mapBytes_, error)) mapBytes_.clear();
    if (!ReadWholeFile(collisionPath_, collisionBytes_, error)) collisionBytes_.clear();
  } else {
    const TiledLevel level = LoadTiledMap(tiledMap_);
    tileMap_ = std::make_unique<TileMap>(level.map);
    CollisionMap::CutMarks();
    collisionMap_ = std::make_unique<CollisionMap>(level.collision);
    mapBytes_ = LevelFileText(level.map);
    collisionBytes_ = LevelFileText(level.collision);
  }
  Name(mapBytes_, collisionBytes_);

  const std::string paths[2] = {tiledMap_.empty() ? mapPath_ : tiledMap_, collisionPath_};
  const char* watched[2] = {paths[0].c_str(), paths[1].c_str()};
  if (WatchFiles(watched, tiledMap_.empty() ? 2 : 1) != 0)
    std::fprintf(stderr,
                 "tessarun: the level's files cannot be watched; a save shows at the next "
                 "start\n");
  lastLook_ = GetMillis();
}

void LevelReload::Name(const std::string& mapBytes, const std::string& collisionBytes) {
  mapSha256_ = Sha256Hex(mapBytes);
  collisionSha256_ = Sha256Hex(collisionBytes);
  levelSha256_ = LevelSha256(mapBytes, collisionBytes);
}

bool LevelReload::ReadFiles(Files& files, std::string& problems) const {
  if (!tiledMap_.empty()) {
    try {
      const TiledLevel level = LoadTiledMap(tiledMap_);
      files.map = level.map;
      files.collision = level.collision;
      files.mapBytes = LevelFileText(level.map);
      files.collisionBytes = LevelFileText(level.collision);
      return true;
    } catch (const LevelFileError& error) {
      problems = error.what();
      return false;
    }
  }
  // Both are read, so that the problems of both show at once.
  const bool map = ReadSavedFile(mapPath_, 15, files.map, files.mapBytes, problems);
  const bool collision =
      ReadSavedFile(collisionPath_, 1, files.collision, files.collisionBytes, problems);
  return map && collision;
}

bool LevelReload::LookForSave() {
  // Unsigned, so that the clock wrapping to 0 counts as time gone by.
  const int now = GetMillis();
  if (static_cast<unsigned>(now) - static_cast<unsigned>(lastLook_) <
      static_cast<unsigned>(LookMillis))
    return false;
  lastLook_ = now;
  if (WatchedFilesChanged()) {
    saveSeen_ = true;  // read once the writing is over
    return false;
  }
  if (!saveSeen_) return false;
  saveSeen_ = false;

  const auto files = std::make_unique<Files>();
  std::string problems;
  if (!ReadFiles(*files, problems)) {
    if (problems != LevelNotice())
      std::fprintf(stderr, "tessarun: %s\ntessarun: the level before the save plays on\n",
                   problems.c_str());
    SetLevelNotice(problems);
    return false;
  }
  SetLevelNotice("");
  if (files->mapBytes == mapBytes_ && files->collisionBytes == collisionBytes_) return false;
  tileMap_->Place(files->map);
  collisionMap_->Place(files->collision);
  mapBytes_ = std::move(files->mapBytes);
  collisionBytes_ = std::move(files->collisionBytes);
  Name(mapBytes_, collisionBytes_);
  return true;
}
