// The frames of the screens around play: Reset, Title, and the Lose and Win screens. Each draws
// the level's notice last (stage/level_notice.h), as the play frame does.
#pragma once

// One black frame that starts the title music and stores a new game's starting values.
void ResetFrame();
// The title picture; Enter stops the music and starts a game.
void TitleFrame();
// Play from its start again, as the Reset frame and a title frame's Enter would begin it, with
// no frame drawn: for a new level put in place during play.
void StartPlayAgain();
// The lose or win picture with its line of text; Space goes on.
void LoseFrame();
void WinFrame();
