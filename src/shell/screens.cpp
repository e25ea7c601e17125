// The screens around play: see screens.h.
#include "shell/screens.h"

#include "files/assets.h"
#include "platform/platform.h"
#include "play/play_frame.h"
#include "play/play_rules.h"
#include "play/play_state.h"
#include "stage/level_notice.h"

namespace {

void DrawEndPicture(int picture) {
  DrawImage(0, 0, picture, false);
  // No text size is set here: every play frame sets 30, and an end screen always follows one.
  DrawText(800, 1000, "スペースキーでタイトルへ", MakeColor(0, 0, 0));
}

// The rules run before the Seen() test, so gameState moves on alike whether or not the frame is
// drawn.
void EndScreenFrame(int picture, KeySet keys, FrameInput& input) {
  EndScreenRules(keys);
  if (input.Seen()) {
    ClearScreen();
    DrawEndPicture(picture);
    DrawLevelNotice();
  }
  // An unseen frame gets here too: a watched run counts its frames in ShowFrame, and without the
  // call its count would stand still.
  input.ShowFrame();
}

}  // namespace

void ResetFrame(FrameInput& input) {
  if (input.Heard()) PlaySoundOnce(titleBgm);
  StoreStartingValues();
  if (input.Seen()) {
    ClearScreen();
    DrawLevelNotice();
  }
  input.ShowFrame();
}

void TitleFrame(KeySet keys, FrameInput& input) {
  TitleRules(keys);
  // gameState is read after TitleRules, which may just have set Play, so the music stops in the
  // very frame that starts the game.
  if (gameState == Play) StopSound(titleBgm);
  if (input.Seen()) {
    ClearScreen();
    DrawImage(0, 0, titleImage, false);
    DrawLevelNotice();
  }
  input.ShowFrame();
}

void LoseFrame(KeySet keys, FrameInput& input) { EndScreenFrame(loseImage, keys, input); }

void WinFrame(KeySet keys, FrameInput& input) { EndScreenFrame(winImage, keys, input); }

void ShowScreenAgain(const TileMap& tileMap, FrameInput& input) {
  ClearScreen();
  // Only the drawing is called, not TitleFrame, LoseFrame or WinFrame, because those would run
  // their rules as well.
  switch (gameState) {
    case Title:
      DrawImage(0, 0, titleImage, false);
      break;
    case Play:
      DrawPlayPicture(tileMap);
      break;
    case Lose:
      DrawEndPicture(loseImage);
      break;
    case Win:
      DrawEndPicture(winImage);
      break;
    default:  // Reset: its one frame is black
      break;
  }
  DrawLevelNotice();
  input.ShowFrame();
}
