// The frames of the screens around play: Reset, Title, and the Lose and Win screens. Each runs
// its rules (play/play_rules.h) with the frame's keys, draws the whole screen anew when the frame
// is seen, the level's notice last (stage/level_notice.h), and shows the frame.
#pragma once

#include "play/frame_input.h"
#include "play/keys.h"

class TileMap;

// One black frame that starts the title music and stores a new game's starting values.
void ResetFrame(FrameInput& input);
// The title picture; Enter stops the music and starts a game.
void TitleFrame(KeySet keys, FrameInput& input);
// The lose or win picture with its line of text; Space goes on.
void LoseFrame(KeySet keys, FrameInput& input);
void WinFrame(KeySet keys, FrameInput& input);

// The picture of the screen gameState holds, drawn again from the state as it stands, with no
// key read, nothing stored and no sound, and shown through `input`: while the game stands still
// without focus, to show what a save changed. Play shows its state on `tileMap`.
void ShowScreenAgain(const TileMap& tileMap, FrameInput& input);
