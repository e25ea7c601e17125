// Start-up: the real game binary launched in a real window, timed from its launch to the first
// frame it hands to the window system, with first_frame_probe preloaded to see that moment.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct StartUpRun {
  double firstFrameMs = -1;   // the first presented frame
  double threadCpuMs = -1;    // CPU time the game's thread had used by then
  double processCpuMs = -1;   // and the whole process, its decoding threads included
  double titleFrameMs = -1;   // the second: the title picture
  double musicDoneMs = -1;    // when the MP3 was decoded, on its own thread; -1 if never
  double musicDecodeMs = -1;  // how long that decoding took
};

// Launches the game `runs` times (after one launch not counted, which warms the file cache) on
// `display` from `folder`. Runs that report nothing within ten seconds are left out.
std::vector<StartUpRun> MeasureStartUp(const std::string& display, const std::string& folder,
                                       int runs);

}  // namespace bench
