// Start-up, the outer loop of screens, and shutdown.
//
// The outer loop runs the screens in a fixed order: Reset, Title, Play, a 300 ms wait, Lose, a
// 300 ms wait, Win, a 300 ms wait, and the Escape check. A screen runs a frame per pass while
// the window is open and gameState holds its number, so a screen whose number is not held runs
// no frame; the waits run on every pass. Escape held at the check ends the game; otherwise the
// next pass begins with Reset. After every frame of a screen the level's files may be read
// again for a save (shell/level_reload.h).
//
// Without focus the game stands still in PumpMessages, which returns then only when a save of
// the level wakes it: a level maker saving in an editor that has the focus sees the save in the
// game all the same. No frame runs for it (the play state, the keys, the run and the sound are
// left as they are): the save is read as between frames, and the screen is drawn again.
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
#include "shell/level_reload.h"
#include "shell/screens.h"
#include "stage/level_file.h"
#include "stage/level_notice.h"

namespace {

constexpr int EndOfScreenWaitMillis = 300;

// Every game is recorded as a run and kept when it ends (runs/run_keeping.h): written between
// frames, once the end picture shows or Escape has left play, never in a frame of play.
struct GameRuns {
  RunRecorder recorder;
  RunKeeping keeping;
  std::string levelSha256;
  LevelReload* saves;  // the level's saves to follow; none while a run is watched

  void KeepWhenDone() {
    if (!recorder.HasRun()) return;
    std::string why;
    if (const std::optional<Run> run = recorder.Take(why)) {
      // Another copy of the game (another tab of the page) may have kept runs there since.
      if (!keeping.folder.empty()) RefreshRunsFolder();
      KeepRun(*run, levelSha256, keeping);
    } else {
      std::fprintf(stderr, "tessarun: %s; the game goes on\n", why.c_str());
    }
  }
};

// Whether saves are looked for now: not while a run is watched, and not while a game being
// finished waits to be kept on the level it was played on.
bool LooksForSaves(const GameRuns& runs) {
  return runs.saves != nullptr && !(runs.recorder.Recording() && gameState != Play);
}

// A save of the level between two frames (shell/level_reload.h): in play, play starts again on
// the new level; on the other screens the next game plays it. True when a new level is in place.
bool FollowSaves(GameRuns& runs) {
  if (!LooksForSaves(runs)) return false;
  LevelReload& level = *runs.saves;
  if (!level.LookForSave()) return false;
  runs.levelSha256 = level.levelSha256();
  runs.recorder.SetLevel(level.mapSha256(), level.collisionSha256());
  if (gameState != Play) return true;
  StartPlayAgain();
  runs.recorder.RestartPlay();
  return true;
}

// Standing still without focus, woken by a save: looks for it as between frames until it has
// been read, and shows what came of it, the notice or the new level (in play, from its start).
// Focus back, the frames follow the save from there.
void FollowSavesStandingStill(GameRuns& runs) {
  if (!LooksForSaves(runs)) return;  // PumpMessages waits for the next save again
  const std::string notice = LevelNotice();
  bool changed = false;
  do {
    if (WaitMillis(LevelReload::LookMillis) != 0 || WindowIsActive()) return;
    changed = FollowSaves(runs) || changed;
  } while (runs.saves->SaveSeen() && LooksForSaves(runs));
  if (changed || LevelNotice() != notice) ShowScreenAgain(runs.saves->tileMap());
}

// Runs frames of one screen while the window is open and gameState holds the screen's number,
// each recorded. Returns false once the window has been closed.
template <typename Frame>
bool RunScreen(GameState screen, GameRuns& runs, Frame frame) {
  while (PumpMessages() == 0) {
    if (gameState != screen) return true;
    // (A run being watched is paced by its playback, which pumps for it, or not, in a seek.)
    if (runs.saves != nullptr && !WindowIsActive()) {
      FollowSavesStandingStill(runs);
      continue;
    }
    runs.recorder.BeforeFrame();
    frame();
    runs.recorder.AfterFrame(screen);
    runs.KeepWhenDone();
    FollowSaves(runs);
  }
  return false;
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
bool RunPass(const Level& level, GameRuns& runs) {
  if (!RunScreen(Reset, runs, ResetFrame)) return false;
  if (!RunScreen(Title, runs, TitleFrame)) return false;
  const auto play = [&] { RunPlayFrame(level.tileMap, level.collisionMap); };
  if (!RunScreen(Play, runs, play)) return false;
  if (!Wait()) return false;
  if (!RunScreen(Lose, runs, LoseFrame)) return false;
  if (!Wait()) return false;
  if (!RunScreen(Win, runs, WinFrame)) return false;
  if (!Wait()) return false;
  return !IsKeyDown(KeyEscape);
}

}  // namespace

void resetView() { scrollX = 0; }

int StartGame(const DisplayChoice& display, const std::string& tiledMap,
              const std::function<int(const Level&, LevelReload&)>& play) {
  SetWindowed(display.fullscreen ? 0 : 1);
  if (display.windowWidth > 0) SetWindowInterior(display.windowWidth, display.windowHeight);
  SetWindowIcon(GameFilePath("img/icon.png").c_str());
  if (InitPlatform() != 0) {
    std::fprintf(stderr, "tessarun: cannot start: %s\n", PlatformError());
    return 1;
  }
  SetScreenMode(1920, 1080, 32, 60);
  DrawToBackBuffer();

  // The level lasts until the process ends, read again at each save of its files. A level
  // file the game cannot use at start is named in the message box by its whole path, on stderr
  // as it was opened; one found nowhere (MissingGameFile) is named with every place looked in,
  // whole paths already.
  std::unique_ptr<LevelReload> level;
  try {
    level = std::make_unique<LevelReload>(tiledMap);
  } catch (const LevelFileError& error) {
    return EndWithError(error.what(), error.wholePathMessage());
  } catch (const std::runtime_error& error) {
    return EndWithError(error.what(), error.what());
  }
  LoadAssets();

  const Level view{level->tileMap(), level->collisionMap(), level->mapSha256(),
                   level->collisionSha256(), level->levelSha256()};
  const int status = play(view, *level);
  EndPlatform();
  return status;
}

void PlayGames(const Level& level, const RunKeeping& keeping, LevelReload* saves) {
  GameRuns runs{RunRecorder(GameVersion(), level.mapSha256, level.collisionSha256), keeping,
                level.levelSha256, saves};
  while (RunPass(level, runs)) {
  }
  // A game won or lost whose end picture the closed window never showed is kept all the same.
  runs.recorder.FinishWithoutEndPicture();
  runs.KeepWhenDone();
}

int RunGame(const DisplayChoice& display, const std::string& recordFile,
            const std::string& tiledMap) {
  return StartGame(display, tiledMap, [&](const Level& level, LevelReload& saves) {
    PlayGames(level, RunKeeping{RunsFolder(), recordFile}, &saves);
    return 0;
  });
}
