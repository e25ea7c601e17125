// The screens around play. Each frame draws the whole screen anew and ends with PresentFrame.
#include "shell/screens.h"

#include "files/assets.h"
#include "platform/platform.h"
#include "play/play_frame.h"
#include "play/play_state.h"
#include "shell/game.h"
#include "stage/level_notice.h"

namespace {

void DrawEndPicture(int picture) {
  DrawImage(0, 0, picture, false);
  // No text size is set here: every play frame sets 30, and an end screen always follows one.
  DrawText(800, 1000, "スペースキーでタイトルへ", MakeColor(0, 0, 0));
}

void EndScreenFrame(int picture) {
  ClearScreen();
  DrawEndPicture(picture);
  if (IsKeyDown(KeySpace)) gameState = Reset;
  DrawLevelNotice();
  PresentFrame();
}

}  // namespace

void ResetFrame() {
  ClearScreen();
  PlaySoundOnce(titleBgm);
  StoreStartingValues();
  DrawLevelNotice();
  PresentFrame();
}

void TitleFrame() {
  ClearScreen();
  DrawImage(0, 0, titleImage, false);
  if (IsKeyDown(KeyEnter)) {
    StopSound(titleBgm);
    gameState = Play;
  }
  DrawLevelNotice();
  PresentFrame();
  resetView();
}

void StartPlayAgain() {
  StoreStartingValues();
  gameState = Play;
  resetView();
}

void LoseFrame() { EndScreenFrame(loseImage); }

void WinFrame() { EndScreenFrame(winImage); }

void ShowScreenAgain(const TileMap& tileMap) {
  ClearScreen();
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
  PresentFrame();
}
