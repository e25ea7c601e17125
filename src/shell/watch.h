// Watching a run: tessarun --watch RUN plays a kept game again in the game's window, with its
// sound. The run's keys drive the game, through the same screens and frames as play; the
// player's keys drive the playback:
//
//   Space (X)               pause, and go on
//   Right (D-pad right)     one frame on, while paused
//   Up, Down (D-pad)        faster, slower: 1/4, 1/2, 1, 2, 4, 8 or 16 times
//   PageUp, PageDown        five seconds back, on (left, right shoulder)
//   Home (Y)                back to the start
//   Escape (Back)           leave
//
// A line over the picture shows the time, the frame and the speed. A seek plays the game again
// from its start, unseen and silent, to the frame asked for, so its picture is the picture
// plain playback shows there. At the run's end its end picture stays until Escape or the close
// button.
#pragma once

#include <cstdint>
#include <string>

#include "runs/run_file.h"
#include "shell/command_line.h"
#include "shell/game.h"

// Watches the run in the file `runFile` (UTF-8). Returns the exit status: 0 once the player has
// left, 1 when the run cannot be played here (the file unreadable or damaged, a newer format,
// another level: tessarun-replay --verify's line, on stderr and in a message box) or the game
// cannot start.
int WatchRun(const DisplayChoice& display, const std::string& runFile);

// Shows frame `frame` of `run` on `level` (a game started with StartGame) as watching shows it
// after a seek there, paused, and returns once it is shown: the run played again from its start,
// unseen and silent, up to that frame. For measuring seeks.
void ShowRunFrame(const Run& run, Level& level, int64_t frame);

// The line over the picture while watching: "0:12.33  frame 740/3600  1/4x", then "  paused"
// while paused and "  end" at the run's end.
std::string WatchLine(int64_t frame, int64_t frames, int speedQuarters, bool paused);
