// The levels a board holds: see levels.h.
#include "board/levels.h"

#include <filesystem>

#include "files/game_files.h"
#include "stage/level_file.h"

namespace {

// The level read once, as the game reads it; its refusals in the level tool's words.
BoardLevel Held(std::string name, const LevelSource& source) {
  LevelFiles files;
  try {
    files = LoadLevel(source);
  } catch (const std::runtime_error& error) {  // LevelFileError, MissingGameFile
    throw LevelRefused(error.what());
  }
  // Taken while files still holds its bytes, which are moved out below.
  const LevelName names = files.Name();
  BoardLevel level;
  level.name = std::move(name);
  level.mapSha256 = names.mapSha256;
  level.collisionSha256 = names.collisionSha256;
  level.levelSha256 = names.levelSha256;
  level.id = level.levelSha256.substr(0, 12);
  // Copies of the BoardLevel share this one map, so copying a level does not copy its ground.
  level.ground = std::make_shared<const CollisionMap>(files.collision);
  level.mapBytes = std::move(files.mapBytes);
  level.collisionBytes = std::move(files.collisionBytes);
  return level;
}

}  // namespace

// FindLevel runs before Held is entered, so its MissingGameFile is not caught there and is turned
// into LevelRefused here. A LevelRefused from Held passes through unchanged.
BoardLevel LoadGameLevel() {
  try {
    return Held("Tessarun", FindLevel(""));
  } catch (const MissingGameFile& error) {
    throw LevelRefused(error.what());
  }
}

BoardLevel LoadLevelFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(dir, error))
    throw LevelRefused(dir + ": not a folder (--level takes a level maker's folder)");
  // Made absolute so that "." still gives a name: in /home/maps it becomes "/home/maps/", whose
  // filename is empty, and the parent path then gives "maps".
  const fs::path folder = fs::absolute(dir).lexically_normal();
  std::string name = folder.filename().string();
  if (name.empty()) name = folder.parent_path().filename().string();
  const fs::path map = folder / MapLevelFile.name, collision = folder / CollisionLevelFile.name;
  // Either file is enough to treat the folder as a pair, even beside a .tmx, so a half-made pair
  // does not fall back to the Tiled map.
  if (fs::exists(map, error) || fs::exists(collision, error))
    return Held(name, {"", map.string(), collision.string()});

  // Looks in the folder itself, not in those below it, and the extension must be in lower case.
  // With more than one map it refuses and does not guess.
  std::vector<fs::path> maps;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    if (entry.path().extension() == ".tmx") maps.push_back(entry.path());
  if (maps.size() != 1)
    throw LevelRefused(dir + ": " +
                       (maps.empty() ? "no map.csv and collision.csv, nor a Tiled map (.tmx)"
                                     : "more than one Tiled map (.tmx); which is the level?"));
  return Held(maps.front().stem().string(), {maps.front().string(), "", ""});
}

// The files decide, not the name: the same two files under another name give the level held first,
// with its first name. The reference points into a vector, so a later Add that makes it grow
// leaves this reference, and pointers from ById and ByFiles, dangling.
const BoardLevel& BoardLevels::Add(BoardLevel level) {
  if (const BoardLevel* held = ByFiles(level.mapSha256, level.collisionSha256)) return *held;
  // The id is only the first 12 digits of the hash, so different files could share one, and ById
  // could then find only the first.
  if (ById(level.id))
    throw LevelRefused(level.name + ": its id " + level.id +
                       " is another level's too; the board cannot hold both");
  levels_.push_back(std::move(level));
  return levels_.back();
}

const BoardLevel* BoardLevels::ById(const std::string& id) const {
  for (const BoardLevel& level : levels_)
    if (level.id == id) return &level;
  return nullptr;
}

const BoardLevel* BoardLevels::ByFiles(const std::string& mapSha256,
                                       const std::string& collisionSha256) const {
  // Both hashes must match: the same map with another collision file is another level.
  for (const BoardLevel& level : levels_)
    if (level.mapSha256 == mapSha256 && level.collisionSha256 == collisionSha256) return &level;
  return nullptr;
}
