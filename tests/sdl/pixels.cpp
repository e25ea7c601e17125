// Pictures and screens as rows of letters: see pixels.h.
#include "pixels.h"

namespace tessarun::pixels::testing {

// Colours are 0xAARRGGBB. The clear letter carries magenta so that a draw which wrongly puts down
// a zero-alpha pixel shows up as M in ScreenLetter. An unknown letter gives a colour that reads
// back as a question mark.
uint32_t PictureColour(char letter) {
  switch (letter) {
    case 'R': return 0xFFFF0000;
    case 'G': return 0xFF00FF00;
    case 'B': return 0xFF0000FF;
    case 'W': return 0xFFFFFFFF;
    case 'K': return 0xFF000000;
    case '_': return 0x00FF00FF;
    case 'h': return 0x80FF0000;
    default: return 0xFF123456;
  }
}

char ScreenLetter(uint32_t colour) {
  switch (colour & 0xFFFFFF) {
    case 0xFF0000: return 'R';
    case 0x00FF00: return 'G';
    // An opaque blue pixel has the background's colour, so a drawn B also reads as a dot.
    case Background: return '.';
    case 0xFFFFFF: return 'W';
    case 0x000000: return 'K';
    case 0xFF00FF: return 'M';
    case 0x80007F: return 'h';  // 128/255 of red over blue, rounded
    default: return '?';
  }
}

// The width is taken from the first row, so the rows must be equally long; no rows give a 0 x 0
// picture.
Picture MakePicture(const std::vector<std::string>& rows, bool alpha) {
  const int height = static_cast<int>(rows.size());
  const int width = height ? static_cast<int>(rows[0].size()) : 0;
  auto pixels = std::make_shared<Pixels>();
  for (const std::string& row : rows)
    for (char letter : row) pixels->push_back(PictureColour(letter));
  if (!alpha) {
    for (uint32_t& pixel : *pixels) pixel &= 0xFFFFFF;
    KeyOutBlack(*pixels);
  }
  return Picture(pixels, 0, width, height, width);
}

Screen::Screen(int width, int height)
    : pixels(static_cast<size_t>(width) * height, Background), width(width), height(height) {
  // The canvas draws straight into this object's vector, which must therefore keep its size and
  // storage.
  canvas.SetTarget({pixels.data(), width, height, width});
}

std::vector<std::string> Screen::Rows() const {
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) row += ScreenLetter(pixels[static_cast<size_t>(y) * width + x]);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace tessarun::pixels::testing
