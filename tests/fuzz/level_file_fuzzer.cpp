// libFuzzer target: any bytes as a level file. Under AddressSanitizer and
// UndefinedBehaviorSanitizer no input may crash the reader or touch memory outside the grid and
// its buffers; and what it reads must hold together:
// - every cell holds a number from 0 to the largest allowed, or no value;
// - every problem sits on a line and column counted from 1;
// - the same bytes read in two pieces give the same level and the same problems.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "stage/level_file.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

LevelFileReader Read(std::string_view bytes, size_t split, int maxValue) {
  LevelFileReader reader(maxValue);
  if (reader.Take(bytes.substr(0, split))) reader.Take(bytes.substr(split));
  reader.Finish();
  return reader;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the file (map or collision) and where to cut the rest in two.
  const int maxValue = data[0] & 1 ? 15 : 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t split = bytes.empty() ? 0 : (data[0] >> 1) % (bytes.size() + 1);

  const LevelFileReader whole = Read(bytes, bytes.size(), maxValue);
  const LevelFileReader pieces = Read(bytes, split, maxValue);

  for (int column = 0; column < LevelColumns; ++column)
    for (int row = 0; row < LevelRows; ++row) {
      const int n = whole.numbers().cell[column][row];
      Require(n == LevelNumbers::NoValue || (n >= 0 && n <= maxValue));
      Require(n == pieces.numbers().cell[column][row]);
    }
  Require(whole.problemCount() >= static_cast<int64_t>(whole.problems().size()));
  Require(whole.problems().size() <= LevelFileReader::MaxKeptProblems);
  Require(whole.problemCount() == pieces.problemCount());
  for (size_t i = 0; i < whole.problems().size(); ++i) {
    const LevelProblem& problem = whole.problems()[i];
    Require(problem.line >= 1 && problem.column >= 1 && !problem.message.empty());
    Require(problem.line == pieces.problems()[i].line);
    Require(problem.column == pieces.problems()[i].column);
  }
  return 0;
}
