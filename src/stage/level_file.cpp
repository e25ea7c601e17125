// Reading map.csv and collision.csv, byte by byte, as the format in level_file.h describes.
#include "stage/level_file.h"

#include <filesystem>

#include "files/utf8_path.h"
#include "files/whole_file.h"

namespace {

constexpr unsigned char CtrlZ = 0x1A;

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsBlank(std::string_view value) {
  for (char c : value)
    if (!IsWhiteSpace(c)) return false;
  return true;
}

}  // namespace

int32_t DecimalValue(std::string_view value) {
  size_t i = 0;
  while (i < value.size() && IsWhiteSpace(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  int32_t n = 0;  // nine characters hold at most eight digits after a sign: no overflow
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) n = n * 10 + (value[i] - '0');
  return negative ? -n : n;
}

LevelFileReader::LevelFileReader(int maxValue) : maxValue_(maxValue) {
  for (auto& column : numbers_.cell)
    for (auto& cell : column) cell = LevelNumbers::NoValue;
}

bool LevelFileReader::Take(std::string_view bytes) {
  for (char byte : bytes) {
    if (ended_) break;
    auto c = static_cast<unsigned char>(byte);
    if (c == CtrlZ) {
      ended_ = true;
      break;
    }
    // Text mode: CR LF reads as LF. A CR is held back until the next byte shows which it is.
    if (pendingCarriageReturn_) {
      pendingCarriageReturn_ = false;
      if (c != '\n') TakeCharacter('\r');
    }
    if (c == '\r')
      pendingCarriageReturn_ = true;
    else
      TakeCharacter(c);
  }
  return !ended_;
}

void LevelFileReader::Finish() {
  // A CR at the very end is an ordinary character of a value that no separator stores.
  ended_ = true;
  pendingCarriageReturn_ = false;
}

void LevelFileReader::TakeCharacter(unsigned char c) {
  if (c == ',' || c == '\n') {
    StoreValue();
    tokenKept_ = 0;
    tokenLength_ = 0;
    if (c == ',') {
      ++column_;
      ++byteColumn_;
    } else {
      ++row_;
      column_ = 0;
      byteColumn_ = 1;
    }
    tokenStart_ = byteColumn_;
    return;
  }
  ++byteColumn_;
  if (c == 0) return;  // a zero byte is an empty string: it adds nothing to the value
  if (tokenKept_ < TokenCapacity) token_[tokenKept_++] = static_cast<char>(c);
  ++tokenLength_;
}

void LevelFileReader::StoreValue() {
  std::string_view value(token_, tokenKept_);
  if (tokenLength_ > TokenCapacity) {
    AddProblem("value of " + std::to_string(tokenLength_) + " characters is too long (at most " +
               std::to_string(TokenCapacity) + ")");
    return;
  }
  bool inLevel = column_ < LevelColumns && row_ < LevelRows;
  if (!inLevel) {
    if (IsBlank(value)) return;  // a trailing comma or blank line that editors add
    if (row_ >= LevelRows)
      AddProblem("value on line " + std::to_string(row_ + 1) + ", but the level has only " +
                 std::to_string(LevelRows) + " rows");
    else
      AddProblem("value " + std::to_string(column_ + 1) + " of its line, but the level has only " +
                 std::to_string(LevelColumns) + " columns");
    return;
  }
  int32_t n = DecimalValue(value);
  if (n < 0 || n > maxValue_) {
    AddProblem("value " + std::to_string(n) + " is outside 0 to " + std::to_string(maxValue_));
    return;
  }
  numbers_.cell[column_][row_] = static_cast<int16_t>(n);
}

void LevelFileReader::AddProblem(std::string message) {
  ++problemCount_;
  if (problems_.size() < MaxKeptProblems)
    problems_.push_back({row_ + 1, tokenStart_, std::move(message)});
}

namespace {

std::string Describe(const std::string& file, const LevelProblem& problem, int64_t moreProblems,
                     const std::string& lister) {
  std::string text = file + ":" + std::to_string(problem.line) + ":" +
                     std::to_string(problem.column) + ": " + problem.message;
  if (moreProblems > 0)
    text += " (and " + std::to_string(moreProblems) + " more problem" +
            (moreProblems > 1 ? "s" : "") + "; " + lister + " lists them)";
  return text;
}

// The working directory, or "" when it cannot be told.
std::string WorkingDirectory() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? "" : Utf8(folder);
}

// Where a file named by a relative path was looked for: " in" the working directory. A path
// from the root (the game's own folder, an install's share/tessarun) says it all by itself.
std::string WhereLooked(const std::string& file) {
  if (!PathFromUtf8(file).is_relative()) return "";
  const std::string folder = WorkingDirectory();
  return folder.empty() ? " in the working directory" : " in " + folder;
}

// The file by its whole path: one named from the working directory placed in it. As named
// when the working directory cannot be told.
std::string WholePath(const std::string& file) {
  const std::filesystem::path path = PathFromUtf8(file);
  const std::string folder = WorkingDirectory();
  if (!path.is_relative() || folder.empty()) return file;
  return Utf8((PathFromUtf8(folder) / path).lexically_normal());
}

}  // namespace

LevelFileError::LevelFileError(const std::string& file, const LevelProblem& problem,
                               int64_t moreProblems, const std::string& lister)
    : std::runtime_error(Describe(file, problem, moreProblems, lister)),
      wholePathMessage_(Describe(WholePath(file), problem, moreProblems, lister)) {}

LevelFileError::LevelFileError(const std::string& file, const std::string& failure,
                               const std::string& reason)
    : std::runtime_error(file + ": " + failure + WhereLooked(file) + ": " + reason) {
  const std::string whole = WholePath(file);
  // Named by its whole path, the file needs no folder after it.
  wholePathMessage_ = whole == file ? what() : whole + ": " + failure + ": " + reason;
}

std::string LevelFileText(const LevelNumbers& numbers) {
  std::string text;
  text.reserve(LevelColumns * LevelRows * 3);
  for (int row = 0; row < LevelRows; ++row) {
    for (int column = 0; column < LevelColumns; ++column) {
      if (column > 0) text += ',';
      if (const int n = numbers.cell[column][row]; n != LevelNumbers::NoValue)
        text += std::to_string(n);
    }
    text += '\n';
  }
  return text;
}

LevelFileReader ReadLevelFile(const char* file, int maxValue, std::string* bytes) {
  std::string read;
  FileError error;
  if (!ReadWholeFile(file, read, error)) throw LevelFileError(file, error.failure, error.reason);
  LevelFileReader reader(maxValue);
  reader.Take(read);
  reader.Finish();
  if (bytes) *bytes = std::move(read);
  return reader;
}

LevelNumbers LoadLevelFile(const char* file, int maxValue) {
  LevelFileReader reader = ReadLevelFile(file, maxValue);
  if (reader.problemCount() > 0)
    throw LevelFileError(file, reader.problems().front(), reader.problemCount() - 1);
  return reader.numbers();
}
