// The state of the game in progress: every variable that the screens and the play frame share.
// They are globals, as in the game's first version, and all of them are 0 (false) at program
// load. The Reset frame stores the starting values of a game; everything it does not store
// carries over from one game to the next, and the play rules rely on that.
#pragma once

#include <cstdint>

// The screen the game is on: the number held in gameState.
enum GameState : int32_t { Reset = 0, Title = 1, Play = 2, Lose = 3, Win = 4 };

extern int32_t gameState;

// The player: its centre on the screen, and the vertical step worked out from prevY.
extern int32_t playerX;
extern int32_t playerY;
extern int32_t prevY;
extern bool airborne;
extern bool playerFacingLeft;
extern int32_t rightStep;  // the player's step in the last right-arrow frame
extern int32_t leftStep;   // the player's step in the next left-arrow frame

// The level's scroll and the strip behind it.
extern int32_t scrollX;
extern int32_t mapStep;
extern int32_t bgX;
extern int32_t bgY;
extern int32_t bgStep;

// The enemy, which stands at one place on the screen, and the player's one shot.
extern int32_t enemyX;
extern int32_t enemyY;
extern bool shotActive;
extern int32_t shotX;
extern int32_t shotY;
extern int32_t shotVelocity;

extern int32_t score;
extern int32_t hitPoint;

// The animation clock and the pictures chosen in this frame.
extern int32_t nowCount;
extern int32_t animFrame4;
extern int32_t animFrame2;
extern int32_t playerImage;
extern int32_t enemyImage;

// Tuning values, stored by the Reset frame and never changed afterwards.
extern int32_t moveSpeed;
extern int32_t gravity;
extern int32_t jumpPower;
extern int32_t goalX;
extern int32_t bgStepBase;
extern int32_t bgLimit;

// The Reset frame's stores, in their order: a new game's starting values, the player at rest
// at the start. The variables it leaves alone (the player's facing, the steps, the shot, the
// animation indices) keep what the last game left.
void StoreStartingValues();

// Puts every variable above back to its program-load value, so that a test can run the game
// as if the program had just started.
void ClearPlayState();
