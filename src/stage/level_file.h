// The level file format of map.csv and collision.csv, read exactly as the game has always read
// it: comma-separated decimal numbers, one line per row of the level, one value per column.
//
// The rules, in short:
// - Text: CR LF reads as LF, any other CR is an ordinary character, a Ctrl-Z byte (0x1A) ends
//   the file and a zero byte is ignored. The same bytes give the same level on every system.
// - A value is stored when its comma or line feed is read, at the column and row counted so
//   far; text after the last separator of the file is dropped.
// - A value converts like a decimal number: white space before it skipped, one sign, digits,
//   anything after them ignored; no digits reads as 0, an empty value included.
//
// What the old loader could not hold we refuse, naming the line and column, so that a level
// maker finds the mistake instead of getting a silently different level:
// - a value of more than 9 characters (the old token buffer kept only 9);
// - a number outside 0 to maxValue (15 for map.csv, 1 for collision.csv), negatives included;
// - a value beyond the 144th of its line or on a line after the 27th.
// An empty or blank value that would land outside the level is ignored rather than refused:
// editors like to add a trailing comma or blank lines at the end of a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

constexpr int LevelColumns = 144;
constexpr int LevelRows = 27;
constexpr int CellSize = 40;  // pixels on a side of each cell

// The level's two files: the name each has beside the game and the largest number it holds.
struct LevelFileKind {
  const char* name;
  int maxValue;
};
constexpr LevelFileKind MapLevelFile{"map.csv", 15};             // the tiles, 0 to 15
constexpr LevelFileKind CollisionLevelFile{"collision.csv", 1};  // 0 open, 1 solid

// One refusal: where it is (lines and columns count from 1, columns in bytes) and what is wrong.
struct LevelProblem {
  int64_t line;
  int64_t column;
  std::string message;
};

// The numbers that a level file puts into the level's cells, cell[column][row].
struct LevelNumbers {
  static constexpr int16_t NoValue = -1;  // no value of the file reached the cell
  int16_t cell[LevelColumns][LevelRows];
};

// Reads the bytes of one level file, in as many pieces as it comes in.
class LevelFileReader {
 public:
  // maxValue is the largest number the file may hold.
  explicit LevelFileReader(int maxValue);

  // Takes the next bytes of the file. Returns false once a Ctrl-Z has ended the file.
  bool Take(std::string_view bytes);
  // The file has no more bytes. What follows its last separator is dropped.
  void Finish();

  const LevelNumbers& numbers() const { return numbers_; }
  // The first problems found, in file order (at most MaxKeptProblems of them), and how many
  // there were in all.
  static constexpr size_t MaxKeptProblems = 100;
  const std::vector<LevelProblem>& problems() const { return problems_; }
  int64_t problemCount() const { return problemCount_; }

 private:
  void TakeCharacter(unsigned char c);
  void StoreValue();
  void AddProblem(std::string message);

  static constexpr int TokenCapacity = 9;

  int maxValue_;
  LevelNumbers numbers_;
  std::vector<LevelProblem> problems_;
  int64_t problemCount_ = 0;
  bool ended_ = false;
  bool pendingCarriageReturn_ = false;

  char token_[TokenCapacity];
  int tokenKept_ = 0;        // characters in token_
  int64_t tokenLength_ = 0;  // characters read for the value, zero bytes not counted
  int64_t tokenStart_ = 1;   // the byte column at which the value starts

  int64_t column_ = 0;  // the level column and row the next value goes to
  int64_t row_ = 0;
  int64_t byteColumn_ = 1;  // the byte column of the next character in its line
};

// The decimal conversion of one value: leading white space, one sign, digits; anything after the
// digits ignored; 0 when there are no digits. The value holds at most 9 characters.
int32_t DecimalValue(std::string_view value);

// A level file that the game cannot use: missing, unreadable or outside the format. what() gives
// "FILE:LINE:COLUMN: message", or "FILE: message" where no place in the file is to blame, FILE
// as the file was named (a file of the working directory by its name alone, as a terminal
// user expects and scripts read it).
class LevelFileError : public std::runtime_error {
 public:
  // The problem, and how many more the command `lister` lists ("tessarun-level check").
  LevelFileError(const std::string& file, const LevelProblem& problem, int64_t moreProblems,
                 const std::string& lister = "tessarun-level check");
  // "FILE: failure in FOLDER: reason" for a file of the working directory, else
  // "FILE: failure: reason"; failure says what could not be done ("cannot open it").
  LevelFileError(const std::string& file, const std::string& failure, const std::string& reason);

  // The same message with FILE as its whole path, for a reader who may not know the working
  // directory: a player shown it in a message box after starting the game from a shortcut.
  const std::string& wholePathMessage() const { return wholePathMessage_; }

 private:
  std::string wholePathMessage_;
};

// The text of a level file as the game's own are written: the values of a row separated by
// commas, each row ended by a line feed; an empty value where a cell has none.
std::string LevelFileText(const LevelNumbers& numbers);

// Reads a level file of the working directory, problems and all, and keeps the bytes read in
// `bytes` when given. Throws LevelFileError when the file cannot be opened or read.
LevelFileReader ReadLevelFile(const char* file, int maxValue, std::string* bytes = nullptr);
// As ReadLevelFile, but a file with problems is refused: LevelFileError names the first.
LevelNumbers LoadLevelFile(const char* file, int maxValue);
