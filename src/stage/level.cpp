// The level as one read of its files gives it: see level.h.
#include "stage/level.h"

#include "files/game_files.h"
#include "files/sha256.h"
#include "stage/tiled_map.h"

namespace {

// The bytes kept are the text made from each layer, not the Tiled file's own. Name() hashes them,
// so a save that leaves both layers as they were gives the same name.
LevelFiles FromTiledMap(const std::string& file) {
  const TiledLevel level = LoadTiledMap(file);
  return {level.map, level.collision, LevelFileText(level.map), LevelFileText(level.collision)};
}

// One CSV file read for a save: its numbers and bytes, or its problem added to `problems`.
bool ReadSavedFile(const std::string& path, const LevelFileKind& kind, LevelNumbers& numbers,
                   std::string& bytes, std::string& problems) {
  // An empty `problem` stands for success at the end.
  std::string problem;
  try {
    const LevelFileReader reader = ReadLevelFile(path.c_str(), kind.maxValue, &bytes);
    // Tested before the problem count, so an empty file gives the waiting message whatever the
    // reader made of it. On a refusal `bytes` may already hold the new file while `numbers` keeps
    // its old value, so the caller must not use the pair after false.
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
  // The line break goes in only between two problems, so a single one has none before or after it.
  problems += (problems.empty() ? "" : "\n") + problem;
  return false;
}

LevelNumbers LoadFile(const std::string& path, const LevelFileKind& kind, std::string& bytes) {
  const LevelFileReader reader = ReadLevelFile(path.c_str(), kind.maxValue, &bytes);
  // The first problem is reported and the rest only counted: of 3 problems, 2 is passed on.
  if (reader.problemCount() > 0)
    throw LevelFileError(path, reader.problems().front(), reader.problemCount() - 1);
  return reader.numbers();
}

}  // namespace

std::string LevelSha256(std::string_view mapBytes, std::string_view collisionBytes) {
  // Both files go into one digest with nothing between them, so their order is part of the name.
  Sha256 sha;
  sha.Update(mapBytes);
  sha.Update(collisionBytes);
  return Sha256Hex(sha.Finish());
}

LevelName NameOfLevel(std::string_view mapBytes, std::string_view collisionBytes) {
  return {Sha256Hex(mapBytes), Sha256Hex(collisionBytes), LevelSha256(mapBytes, collisionBytes)};
}

std::vector<std::string> LevelSource::Files() const {
  if (!tiledMap.empty()) return {tiledMap};
  return {mapPath, collisionPath};
}

LevelSource FindLevel(const std::string& tiledMap) {
  if (!tiledMap.empty()) return {tiledMap, "", ""};
  return {"", RequiredGameFilePath(MapLevelFile.name),
          RequiredGameFilePath(CollisionLevelFile.name)};
}

LevelFiles LoadLevel(const LevelSource& source) {
  if (!source.tiledMap.empty()) return FromTiledMap(source.tiledMap);
  LevelFiles files;
  files.map = LoadFile(source.mapPath, MapLevelFile, files.mapBytes);
  files.collision = LoadFile(source.collisionPath, CollisionLevelFile, files.collisionBytes);
  return files;
}

bool ReadSavedLevel(const LevelSource& source, LevelFiles& files, std::string& problems) {
  if (!source.tiledMap.empty()) {
    try {
      // A throw leaves `files` untouched here, unlike the CSV reads below, which fill it as they
      // go.
      files = FromTiledMap(source.tiledMap);
      return true;
    } catch (const LevelFileError& error) {
      problems = error.what();
      return false;
    }
  }
  // Both are read, so that the problems of both show at once.
  const bool map = ReadSavedFile(source.mapPath, MapLevelFile, files.map, files.mapBytes, problems);
  const bool collision = ReadSavedFile(source.collisionPath, CollisionLevelFile, files.collision,
                                       files.collisionBytes, problems);
  // Joining the two calls themselves with && would skip the second read once the first failed.
  return map && collision;
}
