// The 5 x 7 bitmap font of tools/assets/art/font.txt, for the big words on the full-screen
// pictures, and a way to draw words with it as chunky pixel letters.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "image.h"
#include "text_source.h"

class BitmapFont {
 public:
  static constexpr int GlyphWidth = 5, GlyphHeight = 7;

  explicit BitmapFont(const SourceFile& file);

  // Ink of a line of text, one cell per glyph pixel, one blank column between letters.
  // Letters without a glyph are an error, so a typo in a title cannot go unnoticed.
  std::vector<std::vector<bool>> Ink(const std::string& text) const;
  int InkWidth(const std::string& text) const;

 private:
  std::map<char, std::vector<std::string>> glyphs_;
  std::string path_;
};

struct LetterStyle {
  int block = 4;          // canvas pixels per glyph pixel
  Rgba top, bottom;       // the letters' fill, from their top to their bottom
  Rgba outline;           // a ring one canvas pixel wide around the letters
  int outlineWidth = 1;
  Rgba shadow;            // a copy of the letters moved down and right
  int shadowOffset = 0;   // 0: no shadow
  Rgba highlight = Transparent;  // the top canvas row of each glyph pixel, for a bevel
};

// Draws text with its top-left corner at (x, y); returns the width drawn.
int DrawLetters(Image& canvas, const BitmapFont& font, const std::string& text, int x, int y,
                const LetterStyle& style);
// The width DrawLetters would take, without drawing.
int LettersWidth(const BitmapFont& font, const std::string& text, const LetterStyle& style);
