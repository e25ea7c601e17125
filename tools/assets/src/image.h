// A picture in memory: 8-bit red, green, blue and alpha per pixel, with the few drawing
// operations the generator needs (fill, blend, copy, scale up by whole numbers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

constexpr Rgba Transparent{0, 0, 0, 0};

// "1c1826" or "1c1826ff" (hex, no '#'); returns false when the text is not such a colour.
bool ParseHexColor(const std::string& text, Rgba& out);

// The colour t of the way from a to b (t from 0 to 1), each channel rounded.
Rgba Mix(Rgba a, Rgba b, double t);

class Image {
 public:
  Image() = default;
  Image(int width, int height, Rgba fill = Transparent);

  int width() const { return width_; }
  int height() const { return height_; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  Rgba At(int x, int y) const { return pixels_[Index(x, y)]; }
  // Writes one pixel; points outside the picture are ignored.
  void Set(int x, int y, Rgba c);
  // Lays c over the pixel with c's alpha ("over" compositing); outside points are ignored.
  void Blend(int x, int y, Rgba c);

  void FillRect(int x, int y, int w, int h, Rgba c);
  void BlendRect(int x, int y, int w, int h, Rgba c);
  // Lays src over this picture with its top-left corner at (x, y), alpha blended.
  void Draw(const Image& src, int x, int y);
  // Copies src's pixels as they are (alpha included) with its top-left corner at (x, y).
  void Paste(const Image& src, int x, int y);

  // Every pixel becomes a factor x factor block.
  Image ScaledUp(int factor) const;
  Image Cropped(int x, int y, int w, int h) const;

  const std::vector<Rgba>& pixels() const { return pixels_; }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
  int width_ = 0, height_ = 0;
  std::vector<Rgba> pixels_;
};
