// Reading the text sources: whole files as numbered lines, words split on blanks, and errors
// that name the file and line so a mistake in a drawing or a score is easy to find.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

struct SourceLine {
  int number;        // counted from 1
  std::string text;  // without the line end (LF or CR LF)
};

struct SourceFile {
  std::string path;
  std::vector<SourceLine> lines;
};

// Thrown for any problem in a source file; what() reads "PATH:LINE: message".
class SourceError : public std::runtime_error {
 public:
  SourceError(const std::string& path, int line, const std::string& message);
};

SourceFile ReadSourceFile(const std::string& path);

// The words of a line, split on spaces and tabs. A word that starts with '#' starts a comment,
// which runs to the end of the line; a '#' inside a word (a sharp, F#5) belongs to the word.
std::vector<std::string> Words(const std::string& text);

// True for a line that holds only blanks or a '#' comment.
bool IsBlankOrComment(const std::string& text);

// A whole decimal number, or throws SourceError naming where it came from.
int ParseInt(const std::string& word, const SourceFile& file, int line);
double ParseDouble(const std::string& word, const SourceFile& file, int line);

// Writes bytes to a file, creating nothing but the file itself; throws std::runtime_error.
void WriteFile(const std::string& path, const std::string& bytes);
// A whole file's bytes; throws std::runtime_error.
std::string ReadBinaryFile(const std::string& path);
