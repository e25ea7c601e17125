// Lines of text kept as pictures: see text_lines.h.
#include "platform/pixels/text_lines.h"

#include <cstdio>

namespace tessarun::pixels {

TextLines::Line* TextLines::Lookup(const char* line, int size, Color color) {
  // An unused slot still has lastUse 0 and is skipped, so its blank defaults never pass for a kept
  // line.
  for (Line& kept : lines_)
    if (kept.lastUse != 0 && kept.size == size && kept.color == color && kept.text == line)
      return &kept;
  return nullptr;
}

// Unused slots go first, and the earliest wins a tie: lastUse 5, 0, 0 gives the second.
TextLines::Line& TextLines::Oldest() {
  Line* oldest = &lines_[0];
  for (Line& kept : lines_)
    if (kept.lastUse < oldest->lastUse) oldest = &kept;
  return *oldest;
}

// The format may consume only one int; being no literal, it goes unchecked here.
void FormatLine(char (&line)[256], const char* format, int value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(line, sizeof line, format, value);
#pragma GCC diagnostic pop
}

}  // namespace tessarun::pixels
