// The level's notice on the screen: see level_notice.h.
#include "stage/level_notice.h"

#include <vector>

#include "platform/platform.h"

namespace {

// The game's text size: the play frame's score is 30 pixels high, the end pictures' line too,
// so the notice sets no other size for the frames after it.
constexpr int TextSize = 30;
constexpr int Left = 20;
constexpr int Top = 40;  // below the score line
constexpr int LineHeight = 36;
// A half-width character is half the text size wide: 125 of them fill 1880 pixels.
constexpr int Columns = 124;

std::string notice;
std::vector<std::string> lines;

// The columns a character takes, from its first byte: the font's CJK (three bytes and more in
// UTF-8) are full width, the rest half; a byte that continues a character takes none.
int ColumnsOf(unsigned char byte) {
  if ((byte & 0xC0) == 0x80) return 0;
  return byte >= 0xE0 ? 2 : 1;
}

// One line of the text cut into lines of at most Columns, at the last space that fits, or
// where none does, between two characters.
void Wrap(const std::string& line) {
  size_t start = 0;
  while (start < line.size()) {
    int used = 0;
    size_t end = start, space = std::string::npos;
    while (end < line.size()) {
      const int width = ColumnsOf(static_cast<unsigned char>(line[end]));
      if (used + width > Columns) break;
      used += width;
      if (line[end] == ' ') space = end;
      ++end;
    }
    // A character's continuing bytes belong with it; a space just past the line's end ends it.
    while (end < line.size() && ColumnsOf(static_cast<unsigned char>(line[end])) == 0) ++end;
    if (end < line.size() && line[end] == ' ') space = end;
    if (end < line.size() && space != std::string::npos && space > start) {
      lines.push_back(line.substr(start, space - start));  // the space itself is dropped
      start = space + 1;
      continue;
    }
    lines.push_back(line.substr(start, end - start));
    start = end;
  }
  if (line.empty()) lines.emplace_back();
}

}  // namespace

void SetLevelNotice(const std::string& text) {
  if (text == notice) return;
  notice = text;
  lines.clear();
  size_t start = 0;
  while (start < notice.size()) {
    size_t end = notice.find('\n', start);
    if (end == std::string::npos) end = notice.size();
    Wrap(notice.substr(start, end - start));
    start = end + 1;
  }
}

const std::string& LevelNotice() { return notice; }

void DrawLevelNotice() {
  if (lines.empty()) return;
  SetTextSize(TextSize);
  int y = Top;
  for (const std::string& line : lines) {
    DrawText(Left + 2, y + 2, line.c_str(), MakeColor(0, 0, 0));
    DrawText(Left, y, line.c_str(), MakeColor(255, 220, 0));
    y += LineHeight;
  }
}
