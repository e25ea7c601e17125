// The game's version: see game_version.h. The build gives it as TESSARUN_VERSION, from the
// project's version.
#include "runs/game_version.h"

#ifndef TESSARUN_VERSION
#error "the build gives the version as TESSARUN_VERSION"
#endif

const char* GameVersion() { return TESSARUN_VERSION; }
