// The tessarun executable: the game on the SDL backend.
//
// The command line only says how the game is shown (fullscreen, a window of a given size) or
// asks for the help or the version; an argument it does not know ends the program with status
// 2 before any window opens.
//
// The game finds its files itself, file by file (shell/game_files.h), wherever it is started.
#include <cstdio>

#include "shell/command_line.h"
#include "shell/game.h"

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
  return RunGame(line.display);
}
