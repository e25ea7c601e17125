// Small levels for the generator's tests, drawn like the real layout: a list of ground
// heights per stretch of columns, the rest open.
#pragma once

#include <initializer_list>

#include "level_layout.h"

struct Stretch {
  int first, last;  // columns
  int top;          // the ground's top row, or -1 for a pit
};

// Ground from each stretch's top row down to the bottom row, banner tiles (number 15) along
// row 0, and tile 14 (the flag) at column 140 above the ground there.
inline LevelGrid MakeLevel(std::initializer_list<Stretch> stretches) {
  LevelGrid level;
  for (int column = 0; column < LevelColumns; ++column) level.tile[column][0] = 15;
  for (const Stretch& s : stretches)
    for (int column = s.first; column <= s.last; ++column)
      for (int row = s.top < 0 ? LevelRows : s.top; row < LevelRows; ++row) {
        level.solid[column][row] = true;
        level.tile[column][row] = 1;
      }
  for (int row = 1; row < LevelRows; ++row)
    if (level.Top(140, row)) {
      level.tile[140][row - 1] = 14;
      break;
    }
  return level;
}

inline void AddPlatform(LevelGrid& level, int first, int last, int row) {
  for (int column = first; column <= last; ++column) level.solid[column][row] = true;
}
