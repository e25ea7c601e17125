// Reading the text sources line by line, with errors that point at the line.
#include "text_source.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

// Turns a source file into numbered lines, cuts a line into words and converts single words to
// numbers. The parsers take the file and line number only to build the SourceError for a bad word.
// Failing to open or write a file concerns no line, so that throws a plain std::runtime_error.
SourceError::SourceError(const std::string& path, int line, const std::string& message)
    : std::runtime_error(path + ":" + std::to_string(line) + ": " + message) {}

SourceFile ReadSourceFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open: " + std::strerror(errno));
  SourceFile file{path, {}};
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    // Binary mode can leave the CR of a CR LF ending in the text; one is dropped, so both endings
    // give the same line.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    file.lines.push_back({number, text});
  }
  return file;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char ch : text) {
    // The rest of the line is dropped: "F#5 # lead" gives the single word F#5.
    if (ch == '#' && word.empty()) break;  // a comment; '#' inside a word (F#5) is part of it
    if (ch == ' ' || ch == '\t') {
      if (!word.empty()) words.push_back(word), word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool IsBlankOrComment(const std::string& text) { return Words(text).empty(); }

int ParseInt(const std::string& word, const SourceFile& file, int line) {
  int value = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  // from_chars stops at the first character it cannot use, so "12x" leaves ptr short of the end.
  // An empty word, a leading '+' and a value beyond int fail too.
  if (ec != std::errc() || ptr != end)
    throw SourceError(file.path, line, "'" + word + "' is not a whole number");
  return value;
}

double ParseDouble(const std::string& word, const SourceFile& file, int line) {
  std::istringstream in(word);
  // Keeps '.' as the decimal point whatever the global locale is.
  in.imbue(std::locale::classic());
  double value = 0;
  // Reaching the end proves the whole word was used: "0.5s" leaves the s unread and is refused.
  if (!(in >> value) || !in.eof())
    throw SourceError(file.path, line, "'" + word + "' is not a number");
  return value;
}

std::string ReadBinaryFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot read: " + std::strerror(errno));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error(path + ": cannot write: " + std::strerror(errno));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error(path + ": write failed");
}
