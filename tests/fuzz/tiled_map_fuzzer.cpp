// libFuzzer target: any bytes as a Tiled map. Under AddressSanitizer and
// UndefinedBehaviorSanitizer no input may crash the reader or touch memory it does not own; and
// what it answers must hold together:
// - a map that reads gives every cell of both layers a number the game takes (0 to 15 for the
//   map, 0 or 1 for the collision), and written as the level files are, the game's own reader
//   takes both without a problem;
// - a refused map has problems, as many kept as there are up to the limit, in file order, each
//   on a line and column counted from 1, within the bytes, and saying something.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "stage/level_file.h"
#include "stage/tiled_map.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void RequireGameTakes(const LevelNumbers& numbers, int maxValue) {
  for (const auto& column : numbers.cell)
    for (const int16_t n : column) Require(n >= 0 && n <= maxValue);
  LevelFileReader reader(maxValue);
  reader.Take(LevelFileText(numbers));
  reader.Finish();
  Require(reader.problemCount() == 0);
  for (int column = 0; column < LevelColumns; ++column)
    for (int row = 0; row < LevelRows; ++row)
      Require(reader.numbers().cell[column][row] == numbers.cell[column][row]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  const TiledMapReading reading = ReadTiledMap(xml);
  if (reading.problemCount == 0) {
    Require(reading.problems.empty());
    RequireGameTakes(reading.level.map, 15);
    RequireGameTakes(reading.level.collision, 1);
    return 0;
  }
  Require(reading.problems.size() == std::min<size_t>(static_cast<size_t>(reading.problemCount),
                                                      TiledMapReading::MaxKeptProblems));
  const int64_t lines = 1 + std::count(xml.begin(), xml.end(), '\n');
  const LevelProblem* before = nullptr;
  for (const LevelProblem& problem : reading.problems) {
    Require(problem.line >= 1 && problem.column >= 1 && !problem.message.empty());
    Require(problem.line <= lines);
    Require(problem.column <= static_cast<int64_t>(size) + 1);
    if (before)
      Require(before->line < problem.line ||
              (before->line == problem.line && before->column <= problem.column));
    before = &problem;
  }
  return 0;
}
