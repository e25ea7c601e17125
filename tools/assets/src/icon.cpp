// The icon at one size: see icon.h.
#include "icon.h"

#include <stdexcept>
#include <string>

Image MakeIcon(const PixelArt& art, int size) {
  const Image frame = art.Render("icon");
  // A size smaller than the frame fails too, as the remainder is then the size itself. For 48 from
  // a 16-pixel frame the factor below is 3.
  if (frame.width() != frame.height() || size % frame.width() != 0)
    throw std::runtime_error("the icon is " + std::to_string(frame.width()) + "x" + std::to_string(frame.height()) +
                             ": a square whose side divides " + std::to_string(size) + " is needed");
  return frame.ScaledUp(size / frame.width());
}
