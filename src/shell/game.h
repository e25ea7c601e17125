// The whole game: start-up, the screens one after another, shutdown.
#pragma once

#include <functional>
#include <string>

#include "runs/run_keeping.h"
#include "shell/command_line.h"

class TileMap;
class CollisionMap;

// Runs the game until the player leaves or closes the window, shown as `display` asks, with
// the title the caller set (SetWindowTitle). Its files (map.csv, collision.csv, img/, sound/)
// are found file by file in the working directory, the program's folder or where the system's
// installs put them (files/game_files.h). Returns the exit status: 0 when the player has
// left, 1 when the game could not start (no window, a level file missing or unusable).
// Every game is kept as a run in the player's runs folder (RunsFolder), and with recordFile
// ("" for none) written to that file too.
int RunGame(const DisplayChoice& display = {}, const std::string& recordFile = "");

// The level, built once the game has started, and its files' SHA-256s, which name it in runs.
struct Level {
  const TileMap& tileMap;
  const CollisionMap& collisionMap;
  std::string mapSha256;
  std::string collisionSha256;
  std::string levelSha256;  // LevelSha256, naming the level's best run
};
// Starts the game as RunGame does (the window, the level, the pictures and sounds), then hands
// the level to `play`, which plays on it, and ends. Returns play's exit status, or 1 when the
// game could not start.
int StartGame(const DisplayChoice& display, const std::function<int(const Level&)>& play);
// The screens one after another until Escape is held at the check or the window closes (the
// player's games, or a watched run's: shell/watch.h). Each game is recorded and kept as
// `keeping` says; {} keeps none.
void PlayGames(const Level& level, const RunKeeping& keeping);

// Puts the level's scroll back to its start; the Title screen calls it after every frame.
void resetView();
