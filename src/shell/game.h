// The whole game: start-up, the screens one after another, shutdown.
#pragma once

#include <string>

#include "shell/command_line.h"

// Runs the game until the player leaves or closes the window, shown as `display` asks, with
// the title the caller set (SetWindowTitle). Its files (map.csv, collision.csv, img/, sound/)
// are found file by file in the working directory, the program's folder or where the system's
// installs put them (files/game_files.h). Returns the exit status: 0 when the player has
// left, 1 when the game could not start (no window, a level file missing or unusable).
// Every game is kept as a run in the player's runs folder (RunsFolder), and with recordFile
// ("" for none) written to that file too. With tiledMap (UTF-8, "" for none) the level is that
// Tiled map's in place of map.csv and collision.csv. A save of the level's files while the game
// runs puts the new level in place (shell/level_reload.h).
int RunGame(const DisplayChoice& display = {}, const std::string& recordFile = "",
            const std::string& tiledMap = "");

// Puts the level's scroll back to its start; the Title screen calls it after every frame.
void resetView();
