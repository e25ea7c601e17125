// The priority of the threads that decode pictures and sound beside the game.
//
// On a machine with two cores, start-up has four busy threads: the game's, the window system's
// (the X server fills the new window) and the two decoders. At equal priority the decoders take
// half the machine while the game waits for its first frame; a little lower, they take what the
// game and the window system leave, which at start-up is most of it anyway. Measured here: the
// first frame 50 ms sooner, the title picture no later.
#include <sys/resource.h>
#include <unistd.h>

#include "platform/sdl/backend.h"

namespace tessarun::sdl {

void LowerThisThreadsPriority() {
#ifdef __linux__
  // Linux gives each thread its own nice value. Raising it needs no privilege; a failure only
  // leaves the thread where it was.
  constexpr int Nice = 10;
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), Nice);
#endif
}

}  // namespace tessarun::sdl
