// Recording a game as a run while it is played. The game's loop tells the recorder about every
// frame of the title, play and the end screens; the recorder keeps the keys the frame was given
// (so a run holds exactly what the game read) and,
// every FramesBetweenCheckpoints frames, the play state. A game is recorded from the title frame
// whose Enter starts it to the frame its end picture appears, or the frame Escape leaves play.
//
// Nothing is allocated in the frames: the room for a long game is taken when the recorder is
// made. A game longer than that room (hours of play) is played on but not kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "play/play_state.h"
#include "runs/run_file.h"

// How the play that has just ended (gameState no longer Play) ended, from the play state.
RunEnd EndOfPlay();

class RunRecorder {
 public:
  // The level's SHA-256s name it in every run; the version is the game's.
  RunRecorder(std::string gameVersion, std::string mapSha256, std::string collisionSha256);

  // Around each frame of a screen: BeforeFrame with the keys the frame is given, AfterFrame
  // once the frame has run (`screen` is the one the frame belonged to).
  void BeforeFrame(KeySet keys) { keys_ = keys; }
  void AfterFrame(GameState screen);
  // The title frame whose Enter started a game, had the keys `titleKeys`: what AfterFrame does
  // when a title frame starts play; for a program that starts play otherwise.
  void Begin(KeySet titleKeys);

  // The level the runs begun from now on are played on, named by its files' SHA-256s.
  void SetLevel(std::string mapSha256, std::string collisionSha256);
  // Play has started again from its start without the title (a save put a new level in place):
  // the game in progress is dropped, having been ended neither by the player nor by the game,
  // and a run begins as if the frame just played were the title frame whose Enter started it.
  void RestartPlay();
  // A game is being recorded: from its title frame to its end picture.
  bool Recording() const { return recording_; }

  // A whole game has been recorded: Take gives it, once.
  bool HasRun() const { return done_; }
  // The game ended, the window closed before its end picture: the run as it stands, ending at
  // the last frame of play.
  void FinishWithoutEndPicture();
  // The recorded run, or nothing when the game outgrew the room kept for it (why in `why`).
  std::optional<Run> Take(std::string& why);

 private:
  void Append(KeySet keys);
  void Checkpoint();

  Run run_;
  KeySet keys_;  // those the frame is given
  bool recording_ = false;
  bool awaitingEnd_ = false;  // play has ended; the end picture's frame comes next
  bool done_ = false;
  bool outgrown_ = false;
  int64_t frames_ = 0;
};
