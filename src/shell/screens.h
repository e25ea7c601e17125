// The frames of the screens around play: Reset, Title, and the Lose and Win screens. Each draws
// the level's notice last (stage/level_notice.h), as the play frame does.
#pragma once

class TileMap;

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

// The picture of the screen gameState holds, drawn again from the state as it stands, with no
// key read, nothing stored and no sound: while the game stands still without focus, to show what
// a save changed. Play shows its state on `tileMap`.
void ShowScreenAgain(const TileMap& tileMap);
