// The state of the game in progress: every variable that the screens and the play frame share.
// They are globals, as in the game's first version, and all of them are 0 (false) at program
// load. Each thread has its own: the board verifies runs on several threads at once, each
// playing a game of its own with the same rules. They are constinit: each thread's are made 0
// with the thread, so no access calls a function to ask whether they are made yet. The Reset
// frame stores the starting values of a game; everything it does not store carries over from
// one game to the next, and the play rules rely on that.
#pragma once

#include <cstdint>

// Each thread's own, where there are threads. The browser's build runs one, and its linker takes
// no thread-local storage without shared memory: there the state is plain globals.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define TESSARUN_PER_THREAD
#else
#define TESSARUN_PER_THREAD thread_local
#endif

// The screen the game is on: the number held in gameState.
enum GameState : int32_t { Reset = 0, Title = 1, Play = 2, Lose = 3, Win = 4 };

extern constinit TESSARUN_PER_THREAD int32_t gameState;

// The player: its centre on the screen, and the vertical step worked out from prevY.
extern constinit TESSARUN_PER_THREAD int32_t playerX;
extern constinit TESSARUN_PER_THREAD int32_t playerY;
extern constinit TESSARUN_PER_THREAD int32_t prevY;
extern constinit TESSARUN_PER_THREAD bool airborne;
extern constinit TESSARUN_PER_THREAD bool playerFacingLeft;
extern constinit TESSARUN_PER_THREAD int32_t rightStep;  // the player's step in the last right-arrow frame
extern constinit TESSARUN_PER_THREAD int32_t leftStep;   // the player's step in the next left-arrow frame

// The level's scroll and the strip behind it.
extern constinit TESSARUN_PER_THREAD int32_t scrollX;
extern constinit TESSARUN_PER_THREAD int32_t mapStep;
extern constinit TESSARUN_PER_THREAD int32_t bgX;
extern constinit TESSARUN_PER_THREAD int32_t bgY;
extern constinit TESSARUN_PER_THREAD int32_t bgStep;

// The enemy, which stands at one place on the screen, and the player's one shot.
extern constinit TESSARUN_PER_THREAD int32_t enemyX;
extern constinit TESSARUN_PER_THREAD int32_t enemyY;
extern constinit TESSARUN_PER_THREAD bool shotActive;
extern constinit TESSARUN_PER_THREAD int32_t shotX;
extern constinit TESSARUN_PER_THREAD int32_t shotY;
extern constinit TESSARUN_PER_THREAD int32_t shotVelocity;

extern constinit TESSARUN_PER_THREAD int32_t score;
extern constinit TESSARUN_PER_THREAD int32_t hitPoint;

// The animation clock and the pictures chosen in this frame.
extern constinit TESSARUN_PER_THREAD int32_t nowCount;
extern constinit TESSARUN_PER_THREAD int32_t animFrame4;
extern constinit TESSARUN_PER_THREAD int32_t animFrame2;
extern constinit TESSARUN_PER_THREAD int32_t playerImage;
extern constinit TESSARUN_PER_THREAD int32_t enemyImage;

// Tuning values, stored by the Reset frame and never changed afterwards.
extern constinit TESSARUN_PER_THREAD int32_t moveSpeed;
extern constinit TESSARUN_PER_THREAD int32_t gravity;
extern constinit TESSARUN_PER_THREAD int32_t jumpPower;
extern constinit TESSARUN_PER_THREAD int32_t goalX;
extern constinit TESSARUN_PER_THREAD int32_t bgStepBase;
extern constinit TESSARUN_PER_THREAD int32_t bgLimit;

// The Reset frame's stores, in their order: a new game's starting values, the player at rest
// at the start. The variables it leaves alone (the player's facing, the steps, the shot, the
// animation indices) keep what the last game left.
void StoreStartingValues();

// Puts the level's scroll back to its start; the Title screen does after every frame.
void resetView();

// Play from its start, as the Reset frame and a title frame's Enter begin it, with no frame
// drawn: for a new level put in place during play, and for programs that play the rules
// themselves.
void StartPlay();

// Puts every variable above back to its program-load value, so that a test can run the game
// as if the program had just started.
void ClearPlayState();
