// Reading level files: what each kind of text puts in the grid, and what is refused.
#include "stage/level_file.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "support/test_folder.h"

namespace {

using Cells = std::map<std::pair<int, int>, int>;  // (column, row) -> number

// Hands all the bytes over in one Take, then calls Finish, and returns the reader so that a test
// can look at both its numbers and its problems. The default limit of 15 is the map's; tests of
// collision values pass 1.
LevelFileReader Read(const std::string& bytes, int maxValue = 15) {
  LevelFileReader reader(maxValue);
  reader.Take(bytes);
  reader.Finish();
  return reader;
}

// Every cell that received a value.
Cells Stored(const LevelNumbers& numbers) {
  // Cells still at NoValue are left out, so comparing the result with an expected map also proves
  // that no other cell was written. A stored 0 does appear, which keeps an empty value apart from
  // a cell never reached.
  Cells cells;
  for (int column = 0; column < LevelColumns; ++column)
    for (int row = 0; row < LevelRows; ++row)
      if (numbers.cell[column][row] != LevelNumbers::NoValue)
        cells[{column, row}] = numbers.cell[column][row];
  return cells;
}

// One text and the complete set of cells it must fill. The bytes are a std::string, not a C
// string, because some cases hold zero bytes.
struct FormatCase {
  const char* name;
  std::string bytes;
  Cells cells;
};

class LevelFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(LevelFormat, StoresWhatTheGameAlwaysStored) {
  const LevelFileReader reader = Read(GetParam().bytes);
  // The message is built only when the expectation fails, so front() is not called on the empty
  // list of a text read without problems.
  EXPECT_EQ(reader.problemCount(), 0) << reader.problems().front().message;
  EXPECT_EQ(Stored(reader.numbers()), GetParam().cells);
}

using namespace std::string_literals;

// A value is stored when a comma or a line end closes it, so in "1,2\n3,4" the 4 is lost, and
// Ctrl-Z after the 3 loses that 3 too. A zero byte is dropped from within a value: '1', zero, '2'
// reads as 12. Those literals need the s suffix, or they would end at their first zero byte, and
// they are split before a digit so that the escape does not swallow it; the byte order mark's
// literal is split for the same reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelFormat,
    testing::Values(
        FormatCase{"LfLineEnds", "1,2\n3,4\n", {{{0, 0}, 1}, {{1, 0}, 2}, {{0, 1}, 3}, {{1, 1}, 4}}},
        FormatCase{"CrLfReadsAsLf", "1,2\r\n3,4\r\n",
                   {{{0, 0}, 1}, {{1, 0}, 2}, {{0, 1}, 3}, {{1, 1}, 4}}},
        // A lone CR is part of its value: "\r5" skips it as white space, "5\r" ignores it.
        FormatCase{"LoneCrIsACharacter", "\r5,5\r,\r\r\n", {{{0, 0}, 5}, {{1, 0}, 5}, {{2, 0}, 0}}},
        FormatCase{"LastLineWithoutLineEndLosesItsLastValue", "1,2\n3,4",
                   {{{0, 0}, 1}, {{1, 0}, 2}, {{0, 1}, 3}}},
        FormatCase{"EmptyValuesStoreZero", "1,,2\n3,\n,4\n",
                   {{{0, 0}, 1}, {{1, 0}, 0}, {{2, 0}, 2}, {{0, 1}, 3}, {{1, 1}, 0},
                    {{0, 2}, 0}, {{1, 2}, 4}}},
        FormatCase{"BlankLineShiftsTheRestDown", "1\n\n2\n", {{{0, 0}, 1}, {{0, 1}, 0}, {{0, 2}, 2}}},
        FormatCase{"SpacesAroundDigitsAreSkipped", " 7 ,\t8\t,9 x\n",
                   {{{0, 0}, 7}, {{1, 0}, 8}, {{2, 0}, 9}}},
        FormatCase{"LettersAndQuotesReadAsZero", "ab,\"3\",0x10\n",
                   {{{0, 0}, 0}, {{1, 0}, 0}, {{2, 0}, 0}}},
        FormatCase{"SignsAreRead", "+7,-0,+\n", {{{0, 0}, 7}, {{1, 0}, 0}, {{2, 0}, 0}}},
        FormatCase{"NineCharactersAreRead", "000000001,        2\n", {{{0, 0}, 1}, {{1, 0}, 2}}},
        FormatCase{"ByteOrderMarkBelongsToTheFirstValue", "\xEF\xBB\xBF" "5,6\n",
                   {{{0, 0}, 0}, {{1, 0}, 6}}},
        FormatCase{"ZeroByteIsIgnored", "1\0" "2,3\n"s, {{{0, 0}, 12}, {{1, 0}, 3}}},
        FormatCase{"ZeroBytesDoNotCountTowardsTheLength", "\0\0\0" "000000004\n"s,
                   {{{0, 0}, 4}}},
        FormatCase{"CtrlZEndsTheFile", "1,2\n3\x1A,4\n", {{{0, 0}, 1}, {{1, 0}, 2}}},
        FormatCase{"EmptyFile", "", {}},
        FormatCase{"NoSeparatorAtAll", "15", {}},
        // Editors add these; an empty value outside the level is no problem.
        FormatCase{"TrailingCommaAfterTheLastColumn",
                   [] {
                     std::string line;
                     // The comma after the 144th value opens a 145th, which the line end closes
                     // while it is still empty.
                     for (int i = 0; i < 144; ++i) line += "1,";
                     return line + "\n";
                   }(),
                   [] {
                     Cells cells;
                     for (int i = 0; i < 144; ++i) cells[{i, 0}] = 1;
                     return cells;
                   }()},
        FormatCase{"BlankLinesAfterTheLastRow", std::string(27, '\n') + "\n \n\t\n",
                   [] {
                     // The first 27 line ends each close an empty value, which stores 0 in column
                     // 0 of rows 0 to 26. The three lines after them lie below the level, and
                     // those holding only a space or a tab count as empty too.
                     Cells cells;
                     for (int i = 0; i < 27; ++i) cells[{0, i}] = 0;
                     return cells;
                   }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelFormat, FullFileFillsEveryCellAndCrLfGivesTheSameGrid) {
  std::string lf, crlf;
  for (int row = 0; row < LevelRows; ++row) {
    for (int column = 0; column < LevelColumns; ++column) {
      // Column 143 gets no comma, so the line end itself must store the last value of each row.
      // The numbers run through 0 to 15 and shift by one from row to row, so a swapped or
      // displaced cell would show.
      std::string value = std::to_string((column + row) % 16) + (column < 143 ? "," : "");
      lf += value;
      crlf += value;
    }
    lf += "\n";
    crlf += "\r\n";
  }
  const LevelFileReader fromLf = Read(lf);
  const LevelFileReader fromCrLf = Read(crlf);
  const Cells cells = Stored(fromLf.numbers());
  EXPECT_EQ(cells.size(), 144u * 27u);
  // The far corner: 169 % 16 is 9.
  EXPECT_EQ(cells.at({143, 26}), (143 + 26) % 16);
  EXPECT_EQ(Stored(fromCrLf.numbers()), cells);
}

TEST(LevelFormat, BytesMayComeInAnyPieces) {
  const std::string bytes = "1,2\r\n3,4\r\n5";
  LevelFileReader whole = Read(bytes);
  LevelFileReader pieces(15);
  // One byte at a time puts the CR and LF of a line end in separate Take calls, and splits each
  // value from its separator, so the reader has to carry its state from one call to the next.
  for (char c : bytes) pieces.Take(std::string(1, c));
  pieces.Finish();
  EXPECT_EQ(Stored(pieces.numbers()), Stored(whole.numbers()));
}

// Leading white space is skipped, one sign is taken, and digits are read up to the first other
// character. In "+-3" the second sign is already that character, so the result is 0, as it is for
// "0x10", which stops at the x.
TEST(DecimalValue, ConvertsLikeTheGame) {
  const std::pair<const char*, int> cases[] = {
      {"", 0},     {"0", 0},      {"15", 15},  {" \t\v\f\r\n9", 9}, {"-3", -3},
      {"+-3", 0},  {"12abc", 12}, {"abc", 0},  {"0x10", 0},         {"-99999999", -99999999},
  };
  for (auto [text, value] : cases) EXPECT_EQ(DecimalValue(text), value) << '"' << text << '"';
}

// Line and column count from 1, and the column is that of the value's first character, leading
// spaces included.
struct Refusal {
  const char* name;
  std::string bytes;
  int maxValue;
  int64_t line, column;
  const char* message;  // a part of the message
};

class LevelRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(LevelRefusal, NamesLineAndColumn) {
  const Refusal& refusal = GetParam();
  const LevelFileReader reader = Read(refusal.bytes, refusal.maxValue);
  // An assertion rather than an expectation, because front() below needs a problem to be there.
  // Exactly one also means that a bad value is not reported twice.
  ASSERT_EQ(reader.problemCount(), 1);
  const LevelProblem& problem = reader.problems().front();
  EXPECT_EQ(problem.line, refusal.line);
  EXPECT_EQ(problem.column, refusal.column);
  EXPECT_NE(problem.message.find(refusal.message), std::string::npos) << problem.message;
}

// No comma follows the last value, so value n starts at column 2n - 1: the 145th, the first
// outside the level, at 289.
std::string Values(int count) {
  std::string line;
  for (int i = 0; i < count; ++i) line += (i ? ",0" : "0");
  return line;
}

// A written 0 below the last row is refused although a blank line there is not, and the empty
// value after its comma adds no second problem. In " 2" the column is 1, where the space stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelRefusal,
    testing::Values(
        Refusal{"TenCharacters", "1,0000000001,2\n", 15, 1, 3, "10 characters is too long"},
        Refusal{"TenCharactersWithSpaces", "1\n         1\n", 15, 2, 1, "too long"},
        Refusal{"TileNumberTooBig", "0,1\n2,16\n", 15, 2, 3, "value 16 is outside 0 to 15"},
        Refusal{"NegativeTileNumber", "-1\n", 15, 1, 1, "value -1 is outside 0 to 15"},
        Refusal{"CollisionValueTwo", "0,1,2\n", 1, 1, 5, "value 2 is outside 0 to 1"},
        Refusal{"CrLfCountsAsOneLineEnd", "0\r\n0\r\n 2\r\n", 1, 3, 1, "value 2"},
        Refusal{"ValueAfterTheLastColumn", Values(145) + "\n", 15, 1, 289, "value 145"},
        Refusal{"LineAfterTheLastRow", std::string(27, '\n') + "1\n", 15, 28, 1, "line 28"},
        Refusal{"ZeroAfterTheLastRowIsAValue", std::string(27, '\n') + "0,\n", 15, 28, 1,
                "line 28"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelRefusal, EveryProblemIsCountedAndTheFirstHundredKept) {
  std::string bytes;
  for (int i = 0; i < 150; ++i) bytes += "99\n";
  const LevelFileReader reader = Read(bytes);
  EXPECT_EQ(reader.problemCount(), 150);  // 27 out of range, 123 beyond the last row
  EXPECT_EQ(reader.problems().size(), LevelFileReader::MaxKeptProblems);
  EXPECT_EQ(reader.problems()[5].line, 6);
}

// The message names a file of the working directory as it was named; its whole-path form, for a
// message box, puts the folder before it.
TEST(LoadLevelFile, RefusalNamesFileLineAndColumn) {
  TestFolder folder;
  folder.Write("map.csv", "0,1\n0,77\n");
  try {
    LoadLevelFile("map.csv", 15);
    FAIL() << "map.csv was accepted";
  } catch (const LevelFileError& error) {
    EXPECT_STREQ(error.what(), "map.csv:2:3: value 77 is outside 0 to 15");
    EXPECT_EQ(error.wholePathMessage(),
              folder.path().string() + "/map.csv:2:3: value 77 is outside 0 to 15");
  }
  // Named with a folder of its own, the file is still placed in the working directory.
  std::filesystem::create_directory(folder.path() / "level");
  // Two values are out of range here: the message gives the place of the first and only counts the
  // other.
  folder.Write("level/map.csv", "0,99,99\n");
  try {
    LoadLevelFile("./level/../level/map.csv", 15);
    FAIL() << "level/map.csv was accepted";
  } catch (const LevelFileError& error) {
    EXPECT_STREQ(error.what(),
                 "./level/../level/map.csv:1:3: value 99 is outside 0 to 15 (and 1 more "
                 "problem; tessarun-level check lists them)");
    // The whole-path form also resolves the "." and ".." steps, while what() keeps the name
    // exactly as it was passed.
    EXPECT_EQ(error.wholePathMessage(), folder.path().string() +
                                            "/level/map.csv:1:3: value 99 is outside 0 to 15 "
                                            "(and 1 more problem; tessarun-level check lists them)");
  }
}

TEST(LoadLevelFile, MissingOrUnreadableFileNamesTheFolder) {
  TestFolder folder;
  const std::string cwd = folder.path().string();
  try {
    LoadLevelFile("map.csv", 15);
    FAIL() << "a missing map.csv was read";
  } catch (const LevelFileError& error) {
    EXPECT_EQ(std::string(error.what()),
              "map.csv: cannot open it in " + cwd + ": No such file or directory");
    // The path already shows the folder, so this form leaves out the "in" part that what() has.
    EXPECT_EQ(error.wholePathMessage(), cwd + "/map.csv: cannot open it: No such file or directory");
  }
  // A folder under the file's name is reported as unreadable, not as missing.
  std::filesystem::create_directory(folder.path() / "collision.csv");
  try {
    LoadLevelFile("collision.csv", 1);
    FAIL() << "a folder was read as collision.csv";
  } catch (const LevelFileError& error) {
    EXPECT_EQ(std::string(error.what()),
              "collision.csv: cannot read it in " + cwd + ": is a folder");
    EXPECT_EQ(error.wholePathMessage(), cwd + "/collision.csv: cannot read it: is a folder");
  }
}

// A file found in the game's own folder or an install's share/tessarun is named by its whole
// path, in both forms; the working directory has nothing to do with it.
TEST(LoadLevelFile, AFileNamedFromTheRootIsNotPlacedInTheWorkingDirectory) {
  TestFolder folder;
  // The folder "elsewhere" is never created, so nothing can be opened at this path.
  const std::string missing = (folder.path() / "elsewhere" / "map.csv").string();
  const std::string unreadable = (folder.path() / "collision.csv").string();
  std::filesystem::create_directory(unreadable);
  for (const auto& [file, message] :
       {std::pair{missing, missing + ": cannot open it: No such file or directory"},
        std::pair{unreadable, unreadable + ": cannot read it: is a folder"}}) {
    try {
      LoadLevelFile(file.c_str(), 1);
      // Unlike FAIL, this does not leave the test, so the second path is still tried.
      ADD_FAILURE() << file << " was read";
    } catch (const LevelFileError& error) {
      EXPECT_EQ(std::string(error.what()), message);
      EXPECT_EQ(error.wholePathMessage(), message);
    }
  }
}

}  // namespace
