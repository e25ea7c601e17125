// The game started on the SDL backend the way the game itself starts, and the play frame that
// the measurements repeat: mid-scroll, with everything of a play frame on the screen.
#pragma once

#include <memory>

#include "runs/run_recorder.h"
#include "shell/level.h"
#include "shell/player_input.h"

namespace bench {

struct StartedGame {
  std::unique_ptr<Level> level;
  PlayerInput player;
};

// Opens the window, builds the level and loads every asset from the working directory, in the
// game's own order, and presents the first (Reset) frame. False, with the reason on stderr,
// when the window cannot be opened or the level cannot be read.
bool StartGame(StartedGame& game);

// The play state of a game mid-scroll: the level cut at both sides of the screen, the strip
// behind it moved, the player facing left (a mirrored draw), the shot in flight, and the score
// line. Put back before every measured frame, so that nothing ends the game and every frame
// draws the same scene.
void HoldMidScroll();

// One play frame of the game's own, mid-scroll.
void RunMidScrollFrame(StartedGame& game);
// The same frame as the game's loop runs it, recorded by `recorder` (started with Begin, a
// game under way): the keys it is given, and a checkpoint every 60 frames.
void RunRecordedMidScrollFrame(StartedGame& game, RunRecorder& recorder);

}  // namespace bench
