// Start-up, the outer loop of screens, and shutdown.
//
// The outer loop runs the screens in a fixed order: Reset, Title, Play, a 300 ms wait, Lose, a
// 300 ms wait, Win, a 300 ms wait, and the Escape check. A screen runs a frame per pass while
// the game goes on and gameState holds its number, so a screen whose number is not held runs no
// frame; the waits run on every pass. Escape held at the check ends the game; otherwise the
// next pass begins with Reset. Each frame's keys and clock come from the game's input
// (play/frame_input.h), and the frame is recorded with the keys it was given. After every frame
// of a screen the level's files may be read again for a save (shell/level.h).
//
// Without focus the game stands still in its input, which comes back then only when a save of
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
#include "play/keys.h"
#include "play/play_frame.h"
#include "play/play_state.h"
#include "runs/game_version.h"
#include "runs/run_file.h"
#include "runs/run_keeping.h"
#include "runs/run_recorder.h"
#include "shell/player_input.h"
#include "shell/screens.h"
#include "stage/level_file.h"
#include "stage/level_notice.h"

namespace {

constexpr int EndOfScreenWaitMillis = 300;

// Every game is recorded as a run and kept when it ends (runs/run_keeping.h): written between
// frames, once the end picture shows or Escape has left play, never in a frame of play.
struct GameRuns {
  Level& level;
  RunRecorder recorder;
  RunKeeping keeping;

  void KeepWhenDone() {
    if (!recorder.HasRun()) return;
    std::string why;
    if (const std::optional<Run> run = recorder.Take(why)) {
      // Another copy of the game (another tab of the page) may have kept runs there since.
      if (!keeping.folder.empty()) RefreshRunsFolder();
      if (KeepRun(*run, level.name().levelSha256, keeping)) RunsFolderWritten();
    } else {
      std::fprintf(stderr, "tessarun: %s; the game goes on\n", why.c_str());
    }
  }
};

// Whether saves are looked for now: not while a run is watched, and not while a game being
// finished waits to be kept on the level it was played on.
bool LooksForSaves(const GameRuns& runs) {
  return runs.level.FollowsSaves() && !(runs.recorder.Recording() && gameState != Play);
}

// A save of the level between two frames (shell/level.h): in play, play starts again on the
// new level; on the other screens the next game plays it. True when a new level is in place.
bool FollowSaves(GameRuns& runs) {
  if (!LooksForSaves(runs)) return false;
  if (!runs.level.LookForSave()) return false;
  runs.recorder.SetLevel(runs.level.name().mapSha256, runs.level.name().collisionSha256);
  if (gameState != Play) return true;
  StartPlay();
  runs.recorder.RestartPlay();
  return true;
}

// Standing still without focus, woken by a save: looks for it as between frames until it has
// been read, and shows what came of it, the notice or the new level (in play, from its start).
// Focus back, the frames follow the save from there.
void FollowSavesStandingStill(GameRuns& runs, FrameInput& input) {
  if (!LooksForSaves(runs)) return;  // the input waits for the next save again
  const std::string notice = LevelNotice();
  bool changed = false;
  do {
    if (!input.Wait(Level::LookMillis) || !input.StandingStill()) return;
    changed = FollowSaves(runs) || changed;
  } while (runs.level.SaveSeen() && LooksForSaves(runs));
  if (changed || LevelNotice() != notice) ShowScreenAgain(runs.level.tileMap(), input);
}

// Runs frames of one screen while the game goes on and gameState holds the screen's number,
// each given the keys the input holds before it and recorded with them. Returns false once the
// game is to end (the window closed, or a watcher left).
template <typename Frame>
bool RunScreen(GameState screen, GameRuns& runs, FrameInput& input, Frame frame) {
  while (input.NextFrame()) {
    if (gameState != screen) return true;
    if (input.StandingStill()) {
      FollowSavesStandingStill(runs, input);
      continue;
    }
    const KeySet keys = input.Keys();
    runs.recorder.BeforeFrame(keys);
    frame(keys);
    runs.recorder.AfterFrame(screen);
    runs.KeepWhenDone();
    FollowSaves(runs);
  }
  return false;
}

// One pass of the outer loop. Returns false when the game is to end: Escape held at the check,
// or the window closed, which ends the game at once as Escape does.
bool RunPass(GameRuns& runs, FrameInput& input) {
  const Level& level = runs.level;
  const auto reset = [&](KeySet) { ResetFrame(input); };
  const auto title = [&](KeySet keys) { TitleFrame(keys, input); };
  const auto play = [&](KeySet keys) {
    RunPlayFrame(level.tileMap(), level.collisionMap(), keys, input);
  };
  const auto lose = [&](KeySet keys) { LoseFrame(keys, input); };
  const auto win = [&](KeySet keys) { WinFrame(keys, input); };
  const auto wait = [&] { return input.Wait(EndOfScreenWaitMillis); };
  if (!RunScreen(Reset, runs, input, reset)) return false;
  if (!RunScreen(Title, runs, input, title)) return false;
  if (!RunScreen(Play, runs, input, play)) return false;
  if (!wait()) return false;
  if (!RunScreen(Lose, runs, input, lose)) return false;
  if (!wait()) return false;
  if (!RunScreen(Win, runs, input, win)) return false;
  if (!wait()) return false;
  // Read again after the waits: held a second after leaving play, Escape quits.
  return !input.Keys().Has(GameKey::Escape);
}

}  // namespace

std::unique_ptr<Level> OpenLevel(const std::string& tiledMap, Level::Saves saves) {
  // A level file the game cannot use is named in the message box by its whole path, on stderr
  // as it was opened; one found nowhere (MissingGameFile) is named with every place looked in,
  // whole paths already.
  try {
    return std::make_unique<Level>(tiledMap, saves);
  } catch (const LevelFileError& error) {
    ShowErrorMessage(error.what(), error.wholePathMessage().c_str());
  } catch (const std::runtime_error& error) {
    ShowErrorMessage(error.what(), error.what());
  }
  return nullptr;
}

int StartGame(const DisplayChoice& display,
              const std::function<std::unique_ptr<Level>()>& openLevel,
              const std::function<int(Level&)>& play) {
  SetWindowed(display.fullscreen ? 0 : 1);
  if (display.windowWidth > 0) SetWindowInterior(display.windowWidth, display.windowHeight);
  SetWindowIcon(GameFilePath("img/icon.png").c_str());
  if (InitPlatform() != 0) {
    std::fprintf(stderr, "tessarun: cannot start: %s\n", PlatformError());
    return 1;
  }
  SetScreenMode(1920, 1080, 32, 60);
  DrawToBackBuffer();
  // The level lasts until the process ends, read again at each save of its files.
  const std::unique_ptr<Level> level = openLevel();
  if (!level) {
    EndPlatform();
    return 1;
  }
  level->BuildMaps();
  LoadAssets();

  const int status = play(*level);
  EndPlatform();
  return status;
}

void PlayGames(Level& level, const RunKeeping& keeping, FrameInput& input) {
  GameRuns runs{level,
                RunRecorder(GameVersion(), level.name().mapSha256, level.name().collisionSha256),
                keeping};
  while (RunPass(runs, input)) {
  }
  // A game won or lost whose end picture the closed window never showed is kept all the same.
  runs.recorder.FinishWithoutEndPicture();
  runs.KeepWhenDone();
}

int RunGame(const DisplayChoice& display, const std::string& recordFile,
            const std::string& tiledMap) {
  const auto open = [&] { return OpenLevel(tiledMap, Level::FollowSaves); };
  return StartGame(display, open, [&](Level& level) {
    PlayerInput player;
    PlayGames(level, RunKeeping{RunsFolder(), recordFile}, player);
    return 0;
  });
}
