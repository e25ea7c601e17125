// The rules the level must keep to be fair and to look right, checked before the level files
// are written. Each broken rule is one message; an empty list means the level is good.
#pragma once

#include <string>
#include <vector>

#include "level_layout.h"

struct LevelFacts {
  std::vector<bool> opaqueTile;  // per tile number: every pixel of the tile is opaque
  int flagTile = -1;             // the goal flag's tile number
};

std::vector<std::string> CheckLevel(const LevelGrid& level, const LevelFacts& facts);

// A maximal run of columns with no ground at the bottom row: the hero falls out there.
struct Pit {
  int first, last;
};
std::vector<Pit> FindPits(const LevelGrid& level);
