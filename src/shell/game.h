// The whole game: start-up, the screens one after another, shutdown.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "play/frame_input.h"
#include "runs/run_keeping.h"
#include "shell/command_line.h"
#include "shell/level.h"

// Runs the game until the player leaves or closes the window, shown as `display` asks, with
// the title the caller set (SetWindowTitle). Its files (map.csv, collision.csv, img/, sound/)
// are found file by file in the working directory, the program's folder or where the system's
// installs put them (files/game_files.h). Returns the exit status: 0 when the player has
// left, 1 when the game could not start (no window, a level file missing or unusable).
// Every game is kept as a run in the player's runs folder (RunsFolder), and with recordFile
// ("" for none) written to that file too. With tiledMap (UTF-8, "" for none) the level is that
// Tiled map's in place of map.csv and collision.csv. A save of the level's files while the game
// runs puts the new level in place (shell/level.h).
int RunGame(const DisplayChoice& display = {}, const std::string& recordFile = "",
            const std::string& tiledMap = "");

// The level of the Tiled map `tiledMap`, or of the CSV files when that is "", read as the game
// reads it at start (shell/level.h); or, when it cannot be used, nothing, the player told why
// (on stderr and in a message box, as ShowErrorMessage does).
std::unique_ptr<Level> OpenLevel(const std::string& tiledMap, Level::Saves saves);

// Starts the game as RunGame does: the window, then the level `openLevel` gives (nothing ends
// the game; the player has been told why), its maps, the pictures and sounds. Then hands the
// level to `play`, which plays on it, and ends. Returns play's exit status, or 1 when the game
// could not start.
int StartGame(const DisplayChoice& display,
              const std::function<std::unique_ptr<Level>()>& openLevel,
              const std::function<int(Level&)>& play);

// The screens one after another until Escape is held at the check or the input ends the game,
// their keys and clock from `input`: the player's games (shell/player_input.h), or a watched
// run's (shell/watch.h). Each game is recorded and kept as `keeping` says; {} keeps none. Each
// save of the level's files is followed, when the level follows them (shell/level.h).
void PlayGames(Level& level, const RunKeeping& keeping, FrameInput& input);
