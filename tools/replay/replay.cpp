// The replay runner: the game, its keys from a script, its state written after every frame.
#include "tools/replay/replay.h"

#include <cinttypes>
#include <string>

#include "files/assets.h"
#include "platform/headless/headless.h"
#include "play/play_state.h"
#include "shell/game.h"
#include "shell/player_input.h"
#include "stage/level_notice.h"

namespace {

// The name of a picture handle within a set of pictures, such as "run2".
struct PictureSet {
  const char* name;
  const int32_t* images;
  int count;
};

const PictureSet PlayerPictures[] = {{"idle", playerIdleImages, 2},
                                     {"run", playerRunImages, 4},
                                     {"jump", playerJumpImages, 4},
                                     {"damaged", playerDamagedImages, 2}};
const PictureSet EnemyPictures[] = {{"enemy", enemyImages, 4}, {"damaged", enemyDamagedImages, 2}};

template <size_t N>
std::string PictureName(const PictureSet (&sets)[N], int32_t image) {
  if (image > 0)
    for (const PictureSet& set : sets)
      for (int i = 0; i < set.count; ++i)
        if (set.images[i] == image) return set.name + std::to_string(i);
  return std::to_string(image);  // a picture that failed to load
}

// Walks through a script a frame at a time.
class ScriptCursor {
 public:
  explicit ScriptCursor(const ReplayScript& script) : script_(script) {}
  bool AtEnd() const { return run_ >= script_.runs.size(); }
  KeySet Keys() const { return script_.runs[run_].keys; }
  void Next() {
    if (++frameInRun_ >= script_.runs[run_].frames) {
      ++run_;
      frameInRun_ = 0;
    }
  }

 private:
  const ReplayScript& script_;
  size_t run_ = 0;
  int64_t frameInRun_ = 0;
};

}  // namespace

void HoldReplayKeys(KeySet keys) {
  for (const GameKey key : GameKeys) headless::SetKeyDown(PlatformKey(key), keys.Has(key));
}

ReplayResult RunReplay(const ReplayScript& script, std::FILE* out, const ReplayWatch& watch) {
  headless::Reset();
  headless::SetRecording(watch.recordDrawing);
  ClearPlayState();
  SetLevelNotice("");  // a save refused in an earlier replay
  if (script.start) {
    RestorePlayState(*script.start);
    gameState = Reset;
  }
  std::fputs(
      "frame\tgameState\tplayerX\tplayerY\tprevY\tairborne\tplayerFacingLeft\tscrollX\tbgX\t"
      "shotActive\tshotX\tshotY\tshotVelocity\tscore\thitPoint\tplayerPicture\tenemyPicture\n",
      out);

  ScriptCursor cursor(script);
  ReplayResult result{false, 0, 0};
  // When the script runs out the replay stops: the window closes, and the game with it.
  auto holdNextKeysOrStop = [&] {
    if (cursor.AtEnd())
      headless::CloseWindow();
    else
      HoldReplayKeys(cursor.Keys());
  };
  holdNextKeysOrStop();

  // A frame belongs to the screen whose number gameState held when the last frame ended.
  int32_t screen = Reset;
  headless::SetFrameEndHook([&] {
    ++result.frames;
    const bool played = screen == Play;
    std::fprintf(out,
                 "%" PRId64 "\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s\t%s\n",
                 result.frames, gameState, playerX, playerY, prevY, airborne, playerFacingLeft,
                 scrollX, bgX, shotActive, shotX, shotY, shotVelocity, score, hitPoint,
                 played ? PictureName(PlayerPictures, playerImage).c_str() : "-",
                 played ? PictureName(EnemyPictures, enemyImage).c_str() : "-");
    screen = gameState;
    if (watch.onFrameEnd) watch.onFrameEnd(result.frames);
    cursor.Next();
    holdNextKeysOrStop();
  });

  result.exitCode = RunGame({}, watch.recordFile, watch.tiledMap);
  headless::SetFrameEndHook(nullptr);
  // A closed window always ends the game with 0; any other status is the game's own doing.
  result.gameEnded = !cursor.AtEnd() || result.exitCode != 0;
  if (result.gameEnded) std::fprintf(out, "exit %d\n", result.exitCode);
  return result;
}
