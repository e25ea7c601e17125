// Frame cost: what drawing the game's play frame costs, against one 1920 x 1080 x 4 memory copy
// measured in the same run; the same frame drawn and then scaled into a window of another size
// (a 1366 x 768 laptop, 1440p), as the backend does wherever the window is not 1920 x 1080; and
// what SDL's naive renderer path takes for the same frame. Run
// with Google Benchmark: each figure is the median of several repetitions, the repetitions of
// the three interleaved at random so that a change in the machine's load falls on all of them.
#pragma once

#include <string>
#include <vector>

#include "play_scene.h"

namespace bench {

// The window sizes the scaled frame is measured for.
struct ScaledFrameCost {
  int windowWidth = 0, windowHeight = 0;
  double frameMs = 0, frameCpuMs = 0;  // drawing and scaling, hand-over left out
};

struct FrameCost {
  bool ok = false;
  double copyMs = 0;   // one full-screen memcpy
  double frameMs = 0;  // the game's play frame through our backend, hand-over left out
  double naiveMs = 0;  // SDL's software renderer, one SDL_RenderCopy per cell; 0 if not run
  double frameCpuMs = 0, copyCpuMs = 0;  // the same in CPU time
  std::vector<ScaledFrameCost> scaled;   // 1366 x 768 and 2560 x 1440
};

// The game must be started (play_scene.h). Passes Google Benchmark's own flags on.
FrameCost MeasureFrameCost(StartedGame& game, bool withNaive);

}  // namespace bench
