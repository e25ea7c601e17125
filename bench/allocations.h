// Counting heap allocations: this program replaces malloc and its kin (C++ new goes through
// them) with versions that count the calls made on one thread, then hand over to glibc.
//
// Allocations made while a frame is being handed over to the window system (inside
// SDL_UpdateWindowSurface: Xlib's XSync allocates for its reply) are counted apart from the
// rest, which is the game's and our backend's.
#pragma once

namespace bench {

struct AllocationCount {
  long ours = 0;          // the game and the backend
  long windowSystem = 0;  // inside the hand-over of a frame
};

// Counts allocations on the calling thread from now on.
void StartCounting();
// Stops, and gives what was counted since StartCounting.
AllocationCount StopCounting();

}  // namespace bench
