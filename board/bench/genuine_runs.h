// Genuine runs for the board's benchmark and tests: the solver's fastest route through a level
// (tools/level/solve.h), played again by the game's rules with the fire key pressed at 2 to 8
// random frames, and recorded by the game's own recorder. Each is a real 9-second game that
// tessarun-replay --verify accepts, and each is different (the shots change the score or at
// least the keys): never an edited file, which the board rightly refuses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `count` runs on the level of map.csv and collision.csv in `folder`, from `seed`. Throws
// std::runtime_error when the level cannot be read or won.
std::vector<std::string> GenuineRuns(const std::string& folder, int count, uint64_t seed);
