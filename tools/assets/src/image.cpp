// Pixels in memory and the small set of drawing operations on them.
#include "image.h"

#include <cmath>

// Takes RRGGBB or RRGGBBAA without a leading '#'; six digits leave alpha at 255. out is written
// only once every digit has been read, so a refused text leaves it unchanged.
bool ParseHexColor(const std::string& text, Rgba& out) {
  if (text.size() != 6 && text.size() != 8) return false;
  uint8_t bytes[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < text.size(); i += 2) {
    int value = 0;
    for (size_t j = i; j < i + 2; ++j) {
      const char ch = text[j];
      int digit;
      if (ch >= '0' && ch <= '9') digit = ch - '0';
      else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
      else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
      else return false;
      value = value * 16 + digit;
    }
    bytes[i / 2] = static_cast<uint8_t>(value);
  }
  out = {bytes[0], bytes[1], bytes[2], bytes[3]};
  return true;
}

// t outside 0 to 1 is clamped, which keeps each channel within its byte. Channels are rounded to
// the nearest: from 10 to 20 at 0.25 gives 12.5, stored as 13.
Rgba Mix(Rgba a, Rgba b, double t) {
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  auto channel = [t](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(std::lround(x + (y - x) * t));
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

Image::Image(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

// Pixels outside the image are ignored, so shapes may hang over an edge.
void Image::Set(int x, int y, Rgba c) {
  if (Contains(x, y)) pixels_[Index(x, y)] = c;
}

void Image::Blend(int x, int y, Rgba c) {
  if (!Contains(x, y) || c.a == 0) return;
  Rgba& d = pixels_[Index(x, y)];
  // An empty pixel has no colour worth mixing in, so it takes c whole, alpha included.
  if (c.a == 255 || d.a == 0) {
    d = c;
    return;
  }
  // Integer "over" compositing, so the result is the same on every machine.
  const int sa = c.a, da = d.a * (255 - sa) / 255, oa = sa + da;
  // Colours are weighted by alpha, and oa / 2 rounds to the nearest. With 200 at alpha 128 over an
  // opaque 100, da is 127 and oa 255, giving 150.
  auto channel = [&](int s, int dst) { return static_cast<uint8_t>((s * sa + dst * da + oa / 2) / oa); };
  d = {channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), static_cast<uint8_t>(oa)};
}

void Image::FillRect(int x, int y, int w, int h, Rgba c) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) Set(xx, yy, c);
}

void Image::BlendRect(int x, int y, int w, int h, Rgba c) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) Blend(xx, yy, c);
}

void Image::Draw(const Image& src, int x, int y) {
  for (int sy = 0; sy < src.height(); ++sy)
    for (int sx = 0; sx < src.width(); ++sx) Blend(x + sx, y + sy, src.At(sx, sy));
}

// Unlike Draw, this copies transparent pixels as well, erasing what was beneath them.
void Image::Paste(const Image& src, int x, int y) {
  for (int sy = 0; sy < src.height(); ++sy)
    for (int sx = 0; sx < src.width(); ++sx) Set(x + sx, y + sy, src.At(sx, sy));
}

// Integer division repeats each pixel as a factor x factor block: at 3, columns 0 to 2 all read
// source column 0.
Image Image::ScaledUp(int factor) const {
  Image out(width_ * factor, height_ * factor);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.pixels_[out.Index(x, y)] = At(x / factor, y / factor);
  return out;
}

// The result is always w x h; parts lying outside this image keep the new image's initial fill.
Image Image::Cropped(int x, int y, int w, int h) const {
  Image out(w, h);
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx)
      if (Contains(x + xx, y + yy)) out.pixels_[out.Index(xx, yy)] = At(x + xx, y + yy);
  return out;
}
