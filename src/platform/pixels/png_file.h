// Reading a PNG file straight into picture memory with libpng, as the blitter wants it:
// 0xAARRGGBB pixels, rows packed. Decoding through SDL_image costs twice as much here: it fills
// an SDL surface of its own (fresh memory, faulted in page by page) that then has to be
// converted into ours. The pixels come out as SDL_image gives them (no gamma correction;
// palettes, grey levels and 16-bit samples widened or cut to 8-bit RGB; a transparent colour
// becomes zero alpha). No SDL in this file: it is tested alone.
#pragma once

#include <memory>

#include "platform/pixels/picture.h"

namespace tessarun::pixels {

struct PngPicture {
  std::shared_ptr<Pixels> pixels;  // width * height, rows packed
  int width = 0;
  int height = 0;
  // The file has an alpha channel or a transparent colour; otherwise every pixel has alpha 255.
  bool hasAlpha = false;
};

// The decoded file, or nothing when it cannot be opened, is not a PNG or is damaged.
std::unique_ptr<PngPicture> ReadPng(const char* path);

}  // namespace tessarun::pixels
