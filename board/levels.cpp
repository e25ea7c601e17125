// The levels a board holds: see levels.h.
#include "board/levels.h"

#include <filesystem>

#include "files/game_files.h"
#include "runs/run_file.h"
#include "runs/sha256.h"
#include "stage/level_file.h"
#include "stage/tiled_map.h"

namespace {

// One CSV level file read whole and checked as the game reads it.
std::string ReadCsv(const std::string& path, int maxValue) {
  std::string bytes;
  try {
    const LevelFileReader reader = ReadLevelFile(path.c_str(), maxValue, &bytes);
    if (reader.problemCount() > 0)
      throw LevelRefused(
          LevelFileError(path, reader.problems().front(), reader.problemCount() - 1).what());
  } catch (const LevelFileError& error) {
    throw LevelRefused(error.what());
  }
  return bytes;
}

BoardLevel Named(std::string name, std::string mapBytes, std::string collisionBytes) {
  BoardLevel level;
  level.name = std::move(name);
  level.mapSha256 = Sha256Hex(mapBytes);
  level.collisionSha256 = Sha256Hex(collisionBytes);
  level.levelSha256 = LevelSha256(mapBytes, collisionBytes);
  level.id = level.levelSha256.substr(0, 12);
  level.mapBytes = std::move(mapBytes);
  level.collisionBytes = std::move(collisionBytes);
  return level;
}

}  // namespace

std::vector<std::filesystem::path> BoardGameFolders() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return GameFolders(error ? "" : program.parent_path().string(), "../share/tessarun");
}

BoardLevel LoadGameLevel() {
  const std::vector<std::filesystem::path> folders = BoardGameFolders();
  const std::string mapPath = FindGameFile(folders, "map.csv");
  const std::string collisionPath = FindGameFile(folders, "collision.csv");
  if (mapPath.empty()) throw LevelRefused(NotFoundMessage(folders, "map.csv"));
  if (collisionPath.empty()) throw LevelRefused(NotFoundMessage(folders, "collision.csv"));
  return Named("Tessarun", ReadCsv(mapPath, 15), ReadCsv(collisionPath, 1));
}

BoardLevel LoadLevelFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(dir, error))
    throw LevelRefused(dir + ": not a folder (--level takes a level maker's folder)");
  const fs::path folder = fs::absolute(dir).lexically_normal();
  std::string name = folder.filename().string();
  if (name.empty()) name = folder.parent_path().filename().string();
  const fs::path map = folder / "map.csv", collision = folder / "collision.csv";
  if (fs::exists(map, error) || fs::exists(collision, error))
    return Named(name, ReadCsv(map.string(), 15), ReadCsv(collision.string(), 1));

  std::vector<fs::path> maps;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    if (entry.path().extension() == ".tmx") maps.push_back(entry.path());
  if (maps.size() != 1)
    throw LevelRefused(dir + ": " +
                       (maps.empty() ? "no map.csv and collision.csv, nor a Tiled map (.tmx)"
                                     : "more than one Tiled map (.tmx); which is the level?"));
  try {
    const TiledLevel level = LoadTiledMap(maps.front().string());
    return Named(maps.front().stem().string(), LevelFileText(level.map),
                 LevelFileText(level.collision));
  } catch (const LevelFileError& error) {
    throw LevelRefused(error.what());
  }
}

const BoardLevel& BoardLevels::Add(BoardLevel level) {
  if (const BoardLevel* held = ByFiles(level.mapSha256, level.collisionSha256)) return *held;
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
  for (const BoardLevel& level : levels_)
    if (level.mapSha256 == mapSha256 && level.collisionSha256 == collisionSha256) return &level;
  return nullptr;
}
