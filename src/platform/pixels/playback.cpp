// The playback's state: see playback.h. Compiled into each backend (not the pixels library,
// which the headless backend does not link).
#include "platform/pixels/playback.h"

namespace tessarun::playback {

const Playback* active = nullptr;
bool inside = false;
bool unseen = false;
bool silent = false;

}  // namespace tessarun::playback

void SetPlayback(const Playback* playback) {
  tessarun::playback::active = playback;
  tessarun::playback::inside = false;
}

int FrameIsSeen() { return tessarun::playback::Unseen() ? 0 : 1; }

void SetFramesUnseen(int unseen, int silent) {
  tessarun::playback::unseen = unseen != 0;
  tessarun::playback::silent = silent != 0;
}
