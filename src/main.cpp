// The tessarun executable: the game on the SDL backend.
//
// The command line only says how the game is shown (fullscreen, a window of a given size) or
// asks for the help or the version; an argument it does not know ends the program with status
// 2 before any window opens.
//
// The game reads its files by relative path. Players often start it from a file manager or a
// shortcut, with some other working directory; when that directory lacks the level but the
// executable's own folder has it, the game runs from there.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/platform.h"
#include "shell/command_line.h"
#include "shell/game.h"

namespace {

void UseExecutableFolderIfNeeded() {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::exists("map.csv", error)) return;
  // UTF-8 through char8_t, so that a folder named in any script is the same folder on Windows.
  const std::string utf8 = ExecutableFolder();
  if (utf8.empty()) return;
  const fs::path folder(std::u8string(utf8.begin(), utf8.end()));
  if (fs::exists(folder / "map.csv", error)) fs::current_path(folder, error);
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  switch (line.action) {
    case CommandLine::ShowHelp:
      std::fputs(HelpText(), stdout);
      return 0;
    case CommandLine::ShowVersion:
      std::fputs(VersionText(), stdout);
      return 0;
    case CommandLine::Refuse:
      std::fprintf(stderr, "tessarun: %s\n", line.refusal.c_str());
      return 2;
    case CommandLine::Play:
      break;
  }
  UseExecutableFolderIfNeeded();
  return RunGame(line.display);
}
