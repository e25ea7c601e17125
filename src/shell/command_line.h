// What the player can ask for when starting the game: how it is shown (fullscreen, or a window
// of a given size), the level it plays, the help and the version.
#pragma once

#include <string>

// How the finished frames reach the screen. The game always draws 1920 x 1080; the window shows
// that whole, scaled to fit.
struct DisplayChoice {
  bool fullscreen = false;
  // The window's interior at start; 0 x 0 lets it fit the desktop.
  int windowWidth = 0;
  int windowHeight = 0;
};

struct CommandLine {
  enum Action { Play, ShowHelp, ShowVersion, Refuse };
  Action action = Play;
  DisplayChoice display;
  // --record FILE: each game's run is written to FILE too (UTF-8; "" for none).
  std::string recordFile;
  // --watch RUN: the run in that file is watched instead of played (UTF-8; "" to play).
  std::string watchFile;
  // --level LEVEL.tmx: the level of that Tiled map in place of map.csv and collision.csv
  // (UTF-8; "" for those).
  std::string levelFile;
  // For Refuse: one line that names the argument refused.
  std::string refusal;
};

// Reads the arguments after the program's name, in order; the first that asks for help or the
// version, or that cannot be used, decides.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The text of --help (the options and the keys) and of --version, each ending in a newline.
const char* HelpText();
const char* VersionText();

// For any action but Play: tells whoever started the program what it asked for, or why the
// command line is refused (ShowCommandLineText: on stdout or stderr, or in a message box where
// those reach no one, a refusal followed there by the help), and gives the exit status: 0
// after the help or the version, 2 after a refusal.
int AnswerCommandLine(const CommandLine& line);
