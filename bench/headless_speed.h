// Headless speed: how many play frames a second the replay tool (the real game on the headless
// backend, nothing drawn to pixels) runs, its frame-by-frame output included.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

struct HeadlessSpeed {
  bool ok = false;
  int64_t playFrames = 0;          // in the long replay
  double seconds = 0;              // the long replay, start-up included
  double framesPerSecond = 0;      // play frames over the whole run, start-up included
  double steadyFramesPerSecond = 0;  // with the start-up (a short replay's time) taken off
  double startUpSeconds = 0;       // the short replay
};

// Runs tessarun-replay in `folder` on a short script and on one of `playFrames` play frames
// (running, turning, jumping and shooting on the start meadow, never ending the game), each
// `repeats` times, and takes the medians.
HeadlessSpeed MeasureHeadlessSpeed(const std::string& folder, int64_t playFrames, int repeats);

}  // namespace bench
