// The tessarun executable: the game on the SDL backend.
//
// The command line says how the game is shown (fullscreen, a window of a given size), where its
// runs are recorded or which run is watched, or asks for the help or the version; an argument it does not know ends the program with status
// 2 before any window opens. Where the program has no console (the Windows game started from a
// shortcut), what it answers is shown in a message box.
//
// The game finds its files itself, file by file (files/game_files.h), wherever it is started.
#include "platform/platform.h"
#include "shell/command_line.h"
#include "shell/game.h"
#include "shell/watch.h"

int main(int argc, char** argv) {
  // The title names the window and every message box, those about the command line included.
  SetWindowTitle("Tessarun");
  const CommandLine line = ParseCommandLine(argc, argv);
  if (line.action != CommandLine::Play) return AnswerCommandLine(line);
  if (!line.watchFile.empty()) return WatchRun(line.display, line.watchFile);
  return RunGame(line.display, line.recordFile);
}
