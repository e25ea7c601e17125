// The playback of a watched run (platform.h, "Watching a run"), as every backend consults it:
// one state, in playback.cpp, which each backend compiles in.
#pragma once

#include "platform/platform.h"

namespace tessarun::playback {

extern const Playback* active;
// Within a call of the playback the platform does its plain work.
extern bool inside;
extern bool unseen;
extern bool silent;

// The playback to call in place of the plain work, or nullptr.
inline const Playback* Steering() { return inside ? nullptr : active; }
inline bool Unseen() { return unseen && !inside; }
inline bool Silent() { return silent && !inside; }

// Calls the playback, the plain work within it.
template <typename Call>
int Within(Call call) {
  inside = true;
  const int result = call();
  inside = false;
  return result;
}

}  // namespace tessarun::playback
