// The frames of the screens around play: Reset, Title, and the Lose and Win screens.
#pragma once

// One black frame that starts the title music and stores a new game's starting values.
void ResetFrame();
// The title picture; Enter stops the music and starts a game.
void TitleFrame();
// The lose or win picture with its line of text; Space goes on.
void LoseFrame();
void WinFrame();
