// The level in play: see level.h.
#include "shell/level.h"

#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "stage/level_notice.h"

// Holds the level being played and swaps in a saved one between frames. The constructor finds the
// source, starts the watch, then reads the files; BuildMaps makes the maps from them once the
// platform runs. LookForSave then notes a change at one look and reads at a later one that finds
// no further change. A level that is refused or unchanged leaves maps, bytes and names alone.
Level::Level(const std::string& tiledMap, Saves saves)
    : source_(FindLevel(tiledMap)), saves_(saves) {
  if (saves_ == FollowSaves) {
    const std::vector<std::string> files = source_.Files();
    std::vector<const char*> paths;
    for (const std::string& file : files) paths.push_back(file.c_str());
    if (WatchFiles(paths.data(), static_cast<int>(paths.size())) != 0)
      std::fprintf(stderr,
                   "tessarun: the level's files cannot be watched; a save shows at the next "
                   "start\n");
  } else {
    // Nothing watched, no save wakes a game standing still without focus.
    WatchFiles(nullptr, 0);
  }
  files_ = LoadLevel(source_);
  name_ = files_.Name();
}

// Must run before tileMap(), collisionMap() or LookForSave, which dereference the maps made here.
void Level::BuildMaps() {
  tileMap_ = std::make_unique<TileMap>(files_.map);
  CollisionMap::CutMarks();
  collisionMap_ = std::make_unique<CollisionMap>(files_.collision);
  lastLook_ = GetMillis();
}

bool Level::LookForSave() {
  if (saves_ != FollowSaves) return false;
  // Unsigned, so that the clock wrapping to 0 counts as time gone by.
  const int now = GetMillis();
  // With the last look at 1000, a call at 1200 returns at once and one at 1250 looks.
  if (static_cast<unsigned>(now) - static_cast<unsigned>(lastLook_) <
      static_cast<unsigned>(LookMillis))
    return false;
  lastLook_ = now;
  if (WatchedFilesChanged()) {
    saveSeen_ = true;  // read once the writing is over
    return false;
  }
  if (!saveSeen_) return false;
  // Cleared before reading, so a refused save is not read again until another change is seen.
  saveSeen_ = false;

  const auto files = std::make_unique<LevelFiles>();
  std::string problems;
  if (!ReadSavedLevel(source_, *files, problems)) {
    // A problem already on show is not printed again.
    if (problems != LevelNotice())
      std::fprintf(stderr, "tessarun: %s\ntessarun: the level before the save plays on\n",
                   problems.c_str());
    SetLevelNotice(problems);
    return false;
  }
  SetLevelNotice("");
  if (files->mapBytes == files_.mapBytes && files->collisionBytes == files_.collisionBytes)
    return false;
  // Changed in place, so references to the maps stay valid.
  tileMap_->Place(files->map);
  collisionMap_->Place(files->collision);
  files_ = std::move(*files);
  // Taken after the move, so the names match the new files.
  name_ = files_.Name();
  return true;
}
