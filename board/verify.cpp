// Verifying a run for the board.
//
// TEMPORARY: until the game can play a run on a level held in memory, without a platform
// backend, this plays it as tessarun-replay --verify does: the whole game on the headless
// backend, which finds its files in the working directory alone and decodes the pictures at
// each start (0.2 s a run). That game is one per process, so runs are verified one at a time
// behind a mutex, each in a folder of the board's own holding the level's two files as the
// board read them and the game's pictures and sounds, made the working directory for the while.
// Nothing else of the board depends on how this is done.
#include "board/verify.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

#include "files/game_files.h"
#include "runs/run_keeping.h"
#include "tools/replay/verify.h"

namespace {

namespace fs = std::filesystem;

std::mutex oneGame;
// Each level's folder by its id, taken away when the program ends.
struct LevelFolders : std::map<std::string, fs::path> {
  ~LevelFolders() {
    std::error_code ignored;
    for (const auto& [id, folder] : *this) fs::remove_all(folder, ignored);
  }
} levelFolders;

fs::path LevelFolder(const BoardLevel& level) {
  auto found = levelFolders.find(level.id);
  if (found != levelFolders.end()) return found->second;
  std::string made = (fs::temp_directory_path() / "tessarun-board-level-XXXXXX").string();
  if (!mkdtemp(made.data()))
    throw std::runtime_error(std::string("cannot make a folder for a level: ") +
                             std::strerror(errno));
  const fs::path folder = made.c_str();
  std::string why;
  if (!WriteFileWhole((folder / "map.csv").string(), level.mapBytes, why) ||
      !WriteFileWhole((folder / "collision.csv").string(), level.collisionBytes, why))
    throw std::runtime_error("cannot write a level's files: " + why);
  const std::vector<fs::path> gameFolders = BoardGameFolders();
  for (const char* name : {"img", "sound"}) {
    const std::string found = FindGameFile(gameFolders, name);
    std::error_code error;
    if (!found.empty()) fs::create_directory_symlink(fs::absolute(found), folder / name, error);
  }
  return levelFolders[level.id] = folder;
}

// The working directory changed for as long as it lives.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : back_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~InFolder() {
    std::error_code ignored;
    fs::current_path(back_, ignored);
  }

 private:
  fs::path back_;
};

}  // namespace

Verdict VerifyRun(const Run& run, const BoardLevel& level) {
  std::lock_guard lock(oneGame);
  Verdict verdict;
  std::string line;
  {
    InFolder in(LevelFolder(level));
    line = VerifyReadRun("run", run, verdict.held);
  }
  verdict.line = line.substr(std::strlen("run: "));
  if (verdict.held) verdict.result = run.result;
  return verdict;
}
