// The level's rules. The numbers come from the game: the hero starts at x = 100, y = 840 on
// row 22; a player standing on row 26 loses at the next step; shots reach the bat only from a
// hero standing on row 23; the goal is reached at level x 5600, column 140.
#include "level_rules.h"

#include "level_sim.h"

namespace {
std::string Cell(int column, int row) {
  return "column " + std::to_string(column) + ", row " + std::to_string(row);
}

// The row of the highest top in a column at or below `fromRow`, or -1.
int TopRow(const LevelGrid& level, int column, int fromRow = 1) {
  for (int row = fromRow; row < LevelRows; ++row)
    if (level.Top(column, row)) return row;
  return -1;
}
}  // namespace

std::vector<Pit> FindPits(const LevelGrid& level) {
  std::vector<Pit> pits;
  for (int column = 0; column < LevelColumns; ++column) {
    if (level.Solid(column, LevelRows - 1)) continue;
    if (!pits.empty() && pits.back().last == column - 1) pits.back().last = column;
    else pits.push_back({column, column});
  }
  return pits;
}

std::vector<std::string> CheckLevel(const LevelGrid& level, const LevelFacts& facts) {
  std::vector<std::string> problems;

  // The top row of the level hides the tile row at the top of the backdrop.
  for (int column = 0; column < LevelColumns; ++column) {
    const int tile = level.tile[column][0];
    if (tile < 0 || tile >= static_cast<int>(facts.opaqueTile.size()) || !facts.opaqueTile[tile]) {
      problems.push_back("row 0 must be opaque tiles all along, to cover the tile row of the backdrop; " + Cell(column, 0) + " is not");
      break;
    }
  }

  // The start: the hero stands on row 22 at x = 100 (columns 1 to 3), with room above.
  for (int column = 0; column <= 4; ++column) {
    if (!level.Solid(column, 22)) problems.push_back("the start needs ground at " + Cell(column, 22));
    for (int row = 17; row <= 21; ++row)
      if (level.Solid(column, row)) problems.push_back("the start needs open cells above the ground; " + Cell(column, row) + " is solid");
  }

  // Nothing to stand on in the bottom row: a hero standing there loses at the next step.
  for (int column = 0; column < LevelColumns; ++column)
    if (level.Top(column, LevelRows - 1)) problems.push_back("ground top in row 26 at " + Cell(column, 26) + "; the lowest ground is row 25");

  // Pits: at least three cells wide (a two-cell gap only trips a running hero), open from row
  // 22 down, and deadly for a hero who runs in without jumping.
  const auto pits = FindPits(level);
  if (pits.empty()) problems.push_back("the level has no pit");
  for (const Pit& pit : pits) {
    const std::string name = "the pit at columns " + std::to_string(pit.first) + "-" + std::to_string(pit.last);
    if (pit.last - pit.first + 1 < 3) problems.push_back(name + " is narrower than 3 cells");
    for (int column = pit.first; column <= pit.last; ++column)
      for (int row = 22; row < LevelRows; ++row)
        if (level.Solid(column, row)) problems.push_back(name + " is not open down to the bottom at " + Cell(column, row));
    const int rim = pit.first - 1;
    const int rimRow = rim >= 0 ? TopRow(level, rim, 18) : -1;
    if (rimRow < 0) {
      problems.push_back(name + " has no ground on its left to run from");
      continue;
    }
    // Standing on the rim with the box's right half over the pit, then running on.
    HeroState hero;
    hero.x = 40 * pit.first - 20;
    hero.y = hero.prevY = 40 * rimRow - 50;
    if (RunRight(level, hero, 200) != FrameResult::Lost) problems.push_back(name + " does not end the game for a hero who runs into it");
  }

  // The hollow: a stretch of ground on row 23, the only height from which shots hit the bat.
  int longest = 0, run = 0;
  for (int column = 0; column < LevelColumns; ++column) {
    run = level.Top(column, 23) && TopRow(level, column) == 23 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  if (longest < 10) problems.push_back("no stretch of 10 columns with ground on row 23 (the height to shoot the bat from)");

  // The goal: the hero reaches it at column 140, so the flag stands near there, on ground.
  bool flag = false;
  for (int column = 136; column <= 143; ++column)
    for (int row = 0; row < LevelRows; ++row) flag = flag || level.tile[column][row] == facts.flagTile;
  if (!flag) problems.push_back("no goal flag between columns 136 and 143");
  for (int column = 139; column <= 140; ++column) {
    const int row = TopRow(level, column, 15);
    if (row < 0 || row > 25) problems.push_back("no ground under the goal at column " + std::to_string(column));
  }

  // And the run itself: the goal can be reached with the right arrow and well-timed jumps.
  if (!FindWinningRoute(level)) problems.push_back("the goal cannot be reached by running right and jumping");
  return problems;
}
