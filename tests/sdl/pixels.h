// Pictures and screens written as rows of letters, so a test reads like what it draws.
//
// In a picture:  R G B W  opaque red, green, blue, white    K  opaque black
//                _        zero alpha (its colour magenta)    h  red at half alpha
// On a screen:   the same letters for the colours put down, . the blue background,
//                M magenta, h the half red blended over the background.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pixels/canvas.h"
#include "platform/pixels/picture.h"

namespace tessarun::pixels::testing {

constexpr uint32_t Background = 0x0000FF;

uint32_t PictureColour(char letter);
char ScreenLetter(uint32_t colour);

// A picture from rows of letters. `alpha` false: an image without alpha channel, its letters
// giving colours only (black keyed out as the loader does).
Picture MakePicture(const std::vector<std::string>& rows, bool alpha = true);

// A small frame buffer filled with the background.
struct Screen {
  Screen(int width, int height);
  std::vector<std::string> Rows() const;
  std::vector<uint32_t> pixels;
  int width;
  int height;
  Canvas canvas;
};

}  // namespace tessarun::pixels::testing
