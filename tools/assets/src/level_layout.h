// The level as the generator holds it: the layout and legend of tools/assets/level read into
// a grid of tile numbers and solid marks, and the two CSV files the game reads.
#pragma once

#include <string>
#include <vector>

#include "text_source.h"

constexpr int LevelColumns = 144, LevelRows = 27, CellSize = 40;

struct LevelGrid {
  // [column][row], as the game addresses its cells.
  int tile[LevelColumns][LevelRows] = {};
  bool solid[LevelColumns][LevelRows] = {};
  char layout[LevelColumns][LevelRows] = {};  // the layout character, for messages

  bool Solid(int column, int row) const {
    return column >= 0 && column < LevelColumns && row >= 0 && row < LevelRows && solid[column][row];
  }
  // A cell whose top carries the hero: solid with an open cell above it.
  bool Top(int column, int row) const { return row >= 1 && Solid(column, row) && !Solid(column, row - 1); }
};

// Reads the layout with its legend. tileNames are the tile row's frame names, left to right:
// a tile's number is its position there. Throws SourceError on any mistake.
LevelGrid BuildLevel(const SourceFile& layout, const SourceFile& legend,
                     const std::vector<std::string>& tileNames);

// 27 lines of 144 comma-separated values, each line ended by LF: tile numbers, and 1 for
// solid or 0 for open.
std::string MapCsv(const LevelGrid& level);
std::string CollisionCsv(const LevelGrid& level);
