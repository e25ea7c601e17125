// Lines of text kept as pictures, for the backends that render text with a font (the SDL
// backend through SDL_ttf, the web backend through the browser's canvas). A line is rendered
// once and kept, keyed by its text, size and colour, so a frame that draws the same lines as
// the last one renders nothing and allocates nothing; a line that changes (the score) is
// rendered again once, in the place of the line least recently drawn.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/pixels/picture.h"
#include "platform/platform.h"

namespace tessarun::pixels {

class TextLines {
 public:
  // The picture of the line, or nullptr where it has none (an empty line, or one the font
  // cannot render). A line not kept yet is made by render(), which gives an optional Picture;
  // a line without a picture is kept too, so it is not tried again every frame.
  template <typename Render>
  const Picture* Find(const char* line, int size, Color color, Render&& render) {
    Line* found = Lookup(line, size, color);
    if (!found) {
      found = &Oldest();
      found->text = line;
      found->size = size;
      found->color = color;
      found->picture = render();
    }
    found->lastUse = ++uses_;
    return found->picture ? &*found->picture : nullptr;
  }

  // Every line forgotten: the font changed.
  void Clear() { *this = TextLines{}; }

 private:
  // More than the game ever has on screen at once.
  static constexpr size_t Kept = 16;

  struct Line {
    std::string text;
    int size = 0;
    Color color = 0;
    std::optional<Picture> picture;
    uint64_t lastUse = 0;
  };

  Line* Lookup(const char* line, int size, Color color);
  Line& Oldest();

  std::array<Line, Kept> lines_;
  uint64_t uses_ = 0;
};

// DrawTextFormat's line: printf formatting of one integer, cut at 255 bytes.
void FormatLine(char (&line)[256], const char* format, int value);

}  // namespace tessarun::pixels
