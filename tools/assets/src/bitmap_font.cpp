// Reading the bitmap font and drawing chunky outlined letters with it.
#include "bitmap_font.h"

#include <stdexcept>

// Reads one glyph per turn of the outer loop, leaving i on the glyph's closing line so that the
// loop's own step moves past it. Blank lines and comments are skipped only between glyphs; inside
// one they count as rows and are refused. A character defined twice keeps its last definition.
BitmapFont::BitmapFont(const SourceFile& file) : path_(file.path) {
  const auto& lines = file.lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& text = lines[i].text;
    if (IsBlankOrComment(text)) continue;
    // Six characters of "glyph " and the character itself make 7, so text[6] below is in range.
    if (text.rfind("glyph ", 0) != 0 || text.size() != 7)
      throw SourceError(file.path, lines[i].number, "expected: glyph CHARACTER");
    const char ch = text[6];
    std::vector<std::string> rows;
    for (++i; i < lines.size() && lines[i].text != "end"; ++i) {
      if (lines[i].text.size() != GlyphWidth || lines[i].text.find_first_not_of(".#") != std::string::npos)
        throw SourceError(file.path, lines[i].number, "a glyph row is 5 characters of '.' and '#'");
      rows.push_back(lines[i].text);
    }
    // i may be one past the last line here, so the error names the line before, which exists
    // because the glyph's opening line came first.
    if (rows.size() != GlyphHeight) throw SourceError(file.path, lines[i - 1].number, "a glyph has 7 rows");
    glyphs_[ch] = rows;
  }
}

// Each character, a space included, moves x on by 6 columns: in "AB" the letters fill columns 0 to
// 4 and 6 to 10 of 11. A space is never looked up and needs no glyph.
std::vector<std::vector<bool>> BitmapFont::Ink(const std::string& text) const {
  const int width = InkWidth(text);
  std::vector<std::vector<bool>> ink(GlyphHeight, std::vector<bool>(width, false));
  int x = 0;
  for (char ch : text) {
    if (ch != ' ') {
      auto it = glyphs_.find(ch);
      if (it == glyphs_.end()) throw std::runtime_error(path_ + ": no glyph for '" + std::string(1, ch) + "'");
      for (int y = 0; y < GlyphHeight; ++y)
        for (int gx = 0; gx < GlyphWidth; ++gx) ink[y][x + gx] = it->second[y][gx] == '#';
    }
    x += GlyphWidth + 1;
  }
  return ink;
}

// The last letter has no blank column after it, hence the 1 taken off; empty text is handled
// apart, as it would otherwise give -1.
int BitmapFont::InkWidth(const std::string& text) const {
  return text.empty() ? 0 : static_cast<int>(text.size()) * (GlyphWidth + 1) - 1;
}

int LettersWidth(const BitmapFont& font, const std::string& text, const LetterStyle& style) {
  return font.InkWidth(text) * style.block;
}

int DrawLetters(Image& canvas, const BitmapFont& font, const std::string& text, int x, int y,
                const LetterStyle& style) {
  const auto ink = font.Ink(text);
  const int w = font.InkWidth(text) * style.block, h = BitmapFont::GlyphHeight * style.block;
  // Takes canvas pixels relative to the text's corner. Anything outside the letters counts as
  // without ink, which lets the loops below run into the margin and look past the edges.
  auto inked = [&](int px, int py) {
    if (px < 0 || py < 0 || px >= w || py >= h) return false;
    return static_cast<bool>(ink[py / style.block][px / style.block]);
  };
  // Shadow first, then the outline ring, then the fill, so each lies over the one before.
  if (style.shadowOffset > 0)
    for (int py = -style.outlineWidth; py < h + style.outlineWidth; ++py)
      for (int px = -style.outlineWidth; px < w + style.outlineWidth; ++px) {
        // The same shape as the outline, letters included, only moved by shadowOffset, so the
        // shadow also falls behind the ring.
        bool near = false;
        for (int dy = -style.outlineWidth; dy <= style.outlineWidth && !near; ++dy)
          for (int dx = -style.outlineWidth; dx <= style.outlineWidth && !near; ++dx) near = inked(px + dx, py + dy);
        if (near) canvas.Blend(x + px + style.shadowOffset, y + py + style.shadowOffset, style.shadow);
      }
  for (int py = -style.outlineWidth; py < h + style.outlineWidth; ++py)
    for (int px = -style.outlineWidth; px < w + style.outlineWidth; ++px) {
      // Searches a square around the pixel, so the ring has square corners. Pixels under the
      // letters are painted too, and show through a translucent fill.
      bool near = false;
      for (int dy = -style.outlineWidth; dy <= style.outlineWidth && !near; ++dy)
        for (int dx = -style.outlineWidth; dx <= style.outlineWidth && !near; ++dx) near = inked(px + dx, py + dy);
      if (near) canvas.Blend(x + px, y + py, style.outline);
    }
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      if (!inked(px, py)) continue;
      // The gradient goes in steps of whole glyph pixels, as a pixel-art painter would shade it.
      const double t = (py / style.block) / double(BitmapFont::GlyphHeight - 1);
      Rgba c = Mix(style.top, style.bottom, t);
      // Only edges with no ink above get the highlight, so a vertical stroke is lit once at its
      // top and not at every block.
      if (style.highlight.a && py % style.block == 0 && !inked(px, py - 1)) c = style.highlight;
      canvas.Blend(x + px, y + py, c);
    }
  // The outline and the shadow reach beyond this width.
  return w;
}
