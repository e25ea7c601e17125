// The whole game: start-up, the screens one after another, shutdown.
#pragma once

#include "shell/command_line.h"

// Runs the game from the working directory, which holds map.csv, collision.csv, img/ and
// sound/, until the player leaves or closes the window, shown as `display` asks. Returns the
// exit status: 0 when the player has left, 1 when the game could not start (no window, a level
// file it cannot use).
int RunGame(const DisplayChoice& display = {});

// Puts the level's scroll back to its start; the Title screen calls it after every frame.
void resetView();
