// Where the game's frames get their keys and their clock, and where a drawn frame goes: the one
// seam between the game and whoever plays it. Behind it stands the player at the machine, through
// the platform (shell/player_input.h), or a run being watched (shell/watch.h), whose keys and
// clock are the run's and whose frames may go unseen (a seek). The game reads nothing of either
// elsewhere. A program that only plays the rules (the verifier, the solver, the board) needs no
// frames at all: it hands each frame's keys to the rules (play/play_rules.h).
#pragma once

#include "play/keys.h"

class FrameInput {
 public:
  virtual ~FrameInput() = default;

  // Before each frame of a screen: false once the game is to end (the window closed, the
  // watcher left or sought another frame, which plays the run again from its start).
  virtual bool NextFrame() = 0;
  // The keys held now. The game reads them once a frame, before its rules, and again where it
  // looks at a key after a wait (Escape, once a game has ended).
  virtual KeySet Keys() = 0;
  // A free-running millisecond clock, never negative.
  virtual int Millis() = 0;
  // Waits; false once the game is to end.
  virtual bool Wait(int milliseconds) = 0;

  // Whether the frame being run is seen, and heard: a frame nobody sees is not drawn at all
  // (the level's thousands of tiles are most of a frame's work), and a frame nobody hears
  // starts no sound.
  virtual bool Seen() const = 0;
  virtual bool Heard() const = 0;
  // The frame has been run (and drawn, if seen): it is shown, and the game held to its pace.
  virtual void ShowFrame() = 0;

  // Whether the game stands still after NextFrame: the player's window has lost the focus, and
  // NextFrame came back only because a save of the level woke it. No frame runs then; the game
  // shows what the save changed (shell/game.cpp) and asks for the next frame again.
  virtual bool StandingStill() const { return false; }
};
