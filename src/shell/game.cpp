// Start-up, the outer loop of screens, and shutdown.
//
// The outer loop runs the screens in a fixed order: Reset, Title, Play, a 300 ms wait, Lose, a
// 300 ms wait, Win, a 300 ms wait, and the Escape check. A screen runs a frame per pass while
// the window is open and gameState holds its number, so a screen whose number is not held runs
// no frame; the waits run on every pass. Escape held at the check ends the game; otherwise the
// next pass begins with Reset.
#include "shell/game.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "files/assets.h"
#include "files/game_files.h"
#include "platform/platform.h"
#include "play/play_frame.h"
#include "play/play_state.h"
#include "runs/run_file.h"
#include "runs/run_keeping.h"
#include "runs/run_recorder.h"
#include "runs/sha256.h"
#include "shell/screens.h"
#include "stage/collision_map.h"
#include "stage/level_file.h"
#include "stage/tile_map.h"

namespace {

constexpr int EndOfScreenWaitMillis = 300;

// Every game is recorded as a run and kept when it ends (runs/run_keeping.h): written between
// frames, once the end picture shows or Escape has left play, never in a frame of play.
struct GameRuns {
  RunRecorder recorder;
  RunKeeping keeping;
  std::string levelSha256;

  void KeepWhenDone() {
    if (!recorder.HasRun()) return;
    std::string why;
    if (const std::optional<Run> run = recorder.Take(why))
      KeepRun(*run, levelSha256, keeping);
    else
      std::fprintf(stderr, "tessarun: %s; the game goes on\n", why.c_str());
  }
};

// Runs frames of one screen while the window is open and gameState holds the screen's number,
// each recorded. Returns false once the window has been closed.
template <typename Frame>
bool RunScreen(GameState screen, GameRuns& runs, Frame frame) {
  while (PumpMessages() == 0) {
    if (gameState != screen) return true;
    runs.recorder.BeforeFrame();
    frame();
    runs.recorder.AfterFrame(screen);
    runs.KeepWhenDone();
  }
  return false;
}

// The level's files as the game read them, for naming the level in its runs. Read again after
// the level was built from them: the game never reads them again, so these are its bytes.
std::string FileSha256(const char* name, std::string& bytes) {
  std::string why;
  if (!ReadWholeFile(GameFilePath(name), bytes, why)) bytes.clear();
  return Sha256Hex(bytes);
}

bool Wait() { return WaitMillis(EndOfScreenWaitMillis) == 0; }

// The game cannot go on: the player is told, and the exit status says so.
int EndWithError(const std::string& text, const std::string& boxText) {
  ShowErrorMessage(text.c_str(), boxText.c_str());
  EndPlatform();
  return 1;
}

// One pass of the outer loop. Returns false when the game is to end: Escape held at the check,
// or the window closed, which ends the game at once as Escape does.
bool RunPass(const TileMap& tileMap, const CollisionMap& collisionMap, GameRuns& runs) {
  if (!RunScreen(Reset, runs, ResetFrame)) return false;
  if (!RunScreen(Title, runs, TitleFrame)) return false;
  if (!RunScreen(Play, runs, [&] { RunPlayFrame(tileMap, collisionMap); })) return false;
  if (!Wait()) return false;
  if (!RunScreen(Lose, runs, LoseFrame)) return false;
  if (!Wait()) return false;
  if (!RunScreen(Win, runs, WinFrame)) return false;
  if (!Wait()) return false;
  return !IsKeyDown(KeyEscape);
}

}  // namespace

void resetView() { scrollX = 0; }

int StartGame(const DisplayChoice& display, const std::function<int(const Level&)>& play) {
  SetWindowed(display.fullscreen ? 0 : 1);
  if (display.windowWidth > 0) SetWindowInterior(display.windowWidth, display.windowHeight);
  SetWindowIcon(GameFilePath("img/icon.png").c_str());
  if (InitPlatform() != 0) {
    std::fprintf(stderr, "tessarun: cannot start: %s\n", PlatformError());
    return 1;
  }
  SetScreenMode(1920, 1080, 32, 60);
  DrawToBackBuffer();

  // The level is built once and lasts until the process ends, like every asset. A level file
  // the game cannot use is named in the message box by its whole path, on stderr as it was
  // opened; one found nowhere (MissingGameFile) is named with every place looked in, whole
  // paths already.
  std::unique_ptr<TileMap> tileMap;
  std::unique_ptr<CollisionMap> collisionMap;
  try {
    tileMap = std::make_unique<TileMap>();
    collisionMap = std::make_unique<CollisionMap>();
  } catch (const LevelFileError& error) {
    return EndWithError(error.what(), error.wholePathMessage());
  } catch (const std::runtime_error& error) {
    return EndWithError(error.what(), error.what());
  }
  LoadAssets();

  std::string mapBytes, collisionBytes;
  Level level{*tileMap, *collisionMap, FileSha256("map.csv", mapBytes),
              FileSha256("collision.csv", collisionBytes), ""};
  level.levelSha256 = LevelSha256(mapBytes, collisionBytes);
  const int status = play(level);
  EndPlatform();
  return status;
}

void PlayGames(const Level& level, const RunKeeping& keeping) {
  GameRuns runs{RunRecorder(GameVersion(), level.mapSha256, level.collisionSha256), keeping,
                level.levelSha256};
  while (RunPass(level.tileMap, level.collisionMap, runs)) {
  }
  // A game won or lost whose end picture the closed window never showed is kept all the same.
  runs.recorder.FinishWithoutEndPicture();
  runs.KeepWhenDone();
}

int RunGame(const DisplayChoice& display, const std::string& recordFile) {
  return StartGame(display, [&](const Level& level) {
    PlayGames(level, RunKeeping{RunsFolder(), recordFile});
    return 0;
  });
}
