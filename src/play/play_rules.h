// The rules of every screen's frame: everything a frame does to the play state, from the keys it
// is given, without the clock, the drawing, the sound or the platform. The game's frames run
// them and then draw (play/play_frame.h, shell/screens.h); programs that only play (the
// verifier, the solver, the board) run them alone, and so play exactly the game's rules.
#pragma once

#include <cstdint>

#include "play/keys.h"

class CollisionMap;

// The title: Enter starts play. Every title frame ends with the view back at the level's start.
void TitleRules(KeySet keys);
// One frame of play, in its fixed order (play_rules.cpp). The pictures it chooses use the
// animation clock of the frame before.
void RunPlayRules(const CollisionMap& collisionMap, KeySet keys);
// The lose and win screens: Space goes back to the title, through the Reset frame.
void EndScreenRules(KeySet keys);
// The rules of a frame of the screen whose number gameState holds: the Reset frame's starting
// values, the title, play or an end screen.
void RunFrameRules(const CollisionMap& collisionMap, KeySet keys);

// The screens follow one another in a fixed order (shell/game.cpp), and a frame of play or of an
// end screen that leaves gameState at Reset has ended a game's screens: the game then waits and
// looks at Escape once more, and Escape held there ends the program. True when such a look
// follows a frame of `screen` that left gameState as it is now.
bool EscapeLookFollows(int32_t screen);
