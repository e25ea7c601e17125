// The tessarun executable: the game on the SDL backend.
//
// The game reads its files by relative path. Players often start it from a file manager or a
// shortcut, with some other working directory; when that directory lacks the level but the
// executable's own folder has it, the game runs from there.
#include <filesystem>
#include <system_error>

#include "shell/game.h"

namespace {

void UseExecutableFolderIfNeeded() {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::exists("map.csv", error)) return;
  const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
  if (!error && fs::exists(folder / "map.csv", error)) fs::current_path(folder, error);
}

}  // namespace

int main() {
  UseExecutableFolderIfNeeded();
  return RunGame();
}
