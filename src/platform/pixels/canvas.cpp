// The blitter: see canvas.h.
#include "platform/pixels/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tessarun::pixels {

namespace {

// A picture this many pixels across or down (after scaling) is not drawn: no screen comes
// near it, and the arithmetic below stays well inside 64 bits.
constexpr double MaxExtent = 1 << 30;

// Source pixel over destination, by the source's alpha (0 < alpha < 255), rounded to nearest.
inline uint32_t Blend(uint32_t source, uint32_t target) {
  const uint32_t alpha = source >> 24;
  const uint32_t keep = 255 - alpha;
  uint32_t redBlue = (source & 0xFF00FF) * alpha + (target & 0xFF00FF) * keep + 0x800080;
  redBlue = ((redBlue + ((redBlue >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  uint32_t green = ((source >> 8) & 0xFF) * alpha + ((target >> 8) & 0xFF) * keep + 0x80;
  green = ((green + (green >> 8)) >> 8) & 0xFF;
  return redBlue | (green << 8);
}

// Asks for `bytes` from `memory` to be brought into the cache ahead of their use.
inline void Prefetch(const uint32_t* memory, size_t bytes) {
  const char* from = reinterpret_cast<const char*>(memory);
  for (size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(from + offset);
}

// Rows this long or longer are fetched a row ahead when copied.
constexpr size_t PrefetchRowsFrom = 1024;

// `top` is the canvas's: 0, or 0xFF000000 for an opaque frame.
inline void Put(uint32_t source, uint32_t& target, bool transparent, uint32_t top) {
  if (!transparent) {
    target = source | top;
    return;
  }
  const uint32_t alpha = source >> 24;
  if (alpha == 255)
    target = source;
  else if (alpha != 0)
    target = Blend(source, target) | top;
}

}  // namespace

void Canvas::SetTarget(const Target& target, bool opaque) {
  target_ = target;
  top_ = opaque ? 0xFF000000u : 0;
  columnMap_.assign(static_cast<size_t>(std::max(target.width, 0)), 0);
}

Canvas::Rect Canvas::Clip(Rect rect) const {
  return {std::max<int64_t>(rect.left, 0), std::max<int64_t>(rect.top, 0),
          std::min<int64_t>(rect.right, target_.width),
          std::min<int64_t>(rect.bottom, target_.height)};
}

void Canvas::Fill(const Rect& rect) {
  if (rect.Empty()) return;
  const size_t width = static_cast<size_t>(rect.right - rect.left);
  for (int64_t y = rect.top; y < rect.bottom; ++y) {
    uint32_t* row = target_.pixels + y * target_.pitch + rect.left;
    if (top_ == 0)
      std::memset(row, 0, width * sizeof(uint32_t));
    else
      std::fill_n(row, width, top_);
  }
}

void Canvas::ClearNow() {
  if (!clearPending_) return;
  clearPending_ = false;
  Fill({0, 0, target_.width, target_.height});
}

void Canvas::ClearAround(const Rect& covered) {
  if (!clearPending_) return;
  clearPending_ = false;
  const int64_t width = target_.width;
  Fill({0, 0, width, covered.top});
  Fill({0, covered.top, covered.left, covered.bottom});
  Fill({covered.right, covered.top, width, covered.bottom});
  Fill({0, covered.bottom, width, target_.height});
}

void Canvas::Finish() { ClearNow(); }

void Canvas::Draw(const Picture& picture, int64_t x, int64_t y, bool transparent) {
  if (transparent && picture.Invisible()) return;
  const Rect area = Clip({x, y, x + picture.Width(), y + picture.Height()});
  if (area.Empty()) return;
  transparent = transparent && !picture.Opaque();
  if (transparent)
    ClearNow();
  else
    ClearAround(area);

  // The visible part of the picture, in its own coordinates.
  const int32_t fromX = static_cast<int32_t>(area.left - x);
  const int32_t toX = static_cast<int32_t>(area.right - x);
  const int32_t fromY = static_cast<int32_t>(area.top - y);
  const int32_t rows = static_cast<int32_t>(area.bottom - area.top);
  uint32_t* targetRow = target_.pixels + area.top * target_.pitch + area.left;

  if (!transparent) {
    // The rows of a picture wider than the screen (the backdrop strip) lie far apart in memory,
    // and the processor's own prefetching starts afresh on each: asking for the next row while
    // this one is copied makes the strip a quarter cheaper.
    const size_t bytes = static_cast<size_t>(toX - fromX) * sizeof(uint32_t);
    const bool prefetch = bytes >= PrefetchRowsFrom;
    // Transparent pixels drawn into an opaque frame are made opaque on the way.
    const bool makeOpaque = top_ != 0 && !picture.Opaque();
    for (int32_t row = 0; row < rows; ++row, targetRow += target_.pitch) {
      const uint32_t* sourceRow = picture.Row(fromY + row) + fromX;
      if (prefetch && row + 1 < rows) Prefetch(sourceRow + picture.Pitch(), bytes);
      if (makeOpaque) {
        for (int32_t column = 0; column < toX - fromX; ++column)
          targetRow[column] = sourceRow[column] | top_;
      } else {
        std::memcpy(targetRow, sourceRow, bytes);
      }
    }
    return;
  }

  // Transparent: copy the opaque runs whole, blend the partly transparent ones, skip the gaps.
  // targetRow[i] lies under picture column fromX + i.
  for (int32_t row = 0; row < rows; ++row, targetRow += target_.pitch) {
    const int32_t sourceY = fromY + row;
    const uint32_t* sourceRow = picture.Row(sourceY);
    for (const Run* run = picture.RunsBegin(sourceY); run != picture.RunsEnd(sourceY); ++run) {
      const int32_t start = std::max(run->x, fromX);
      const int32_t end = std::min(run->x + run->length, toX);
      if (start >= end) continue;
      uint32_t* out = targetRow + (start - fromX);
      if (!run->blend) {
        std::memcpy(out, sourceRow + start, static_cast<size_t>(end - start) * sizeof(uint32_t));
      } else {
        for (int32_t column = start; column < end; ++column, ++out)
          *out = Blend(sourceRow[column], *out) | top_;
      }
    }
  }
}

void Canvas::DrawStretched(const Picture& picture, int64_t x1, int64_t y1, int64_t x2,
                           int64_t y2, bool transparent) {
  if (x2 - x1 == picture.Width() && y2 - y1 == picture.Height()) {
    Draw(picture, x1, y1, transparent);
    return;
  }
  if (x1 == x2 || y1 == y2) return;
  DrawMapped(picture, {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)},
             x2 < x1, y2 < y1, transparent);
}

// Nearest neighbour from picture to `area`: the target pixel whose centre lies at a fraction f
// of the way across the area takes the picture's pixel at the same fraction.
void Canvas::DrawMapped(const Picture& picture, Rect area, bool flipX, bool flipY,
                        bool transparent) {
  if (transparent && picture.Invisible()) return;
  const Rect visible = Clip(area);
  if (visible.Empty() || picture.Width() <= 0 || picture.Height() <= 0) return;
  transparent = transparent && !picture.Opaque();
  if (transparent)
    ClearNow();
  else
    ClearAround(visible);

  const int64_t width = picture.Width();
  const int64_t height = picture.Height();
  const int64_t areaWidth = area.right - area.left;
  const int64_t areaHeight = area.bottom - area.top;
  for (int64_t x = visible.left; x < visible.right; ++x) {
    int64_t column = ((x - area.left) * 2 + 1) * width / (areaWidth * 2);
    columnMap_[static_cast<size_t>(x)] = static_cast<int32_t>(flipX ? width - 1 - column : column);
  }
  for (int64_t y = visible.top; y < visible.bottom; ++y) {
    int64_t sourceY = ((y - area.top) * 2 + 1) * height / (areaHeight * 2);
    if (flipY) sourceY = height - 1 - sourceY;
    const uint32_t* sourceRow = picture.Row(static_cast<int>(sourceY));
    uint32_t* targetRow = target_.pixels + y * target_.pitch;
    for (int64_t x = visible.left; x < visible.right; ++x)
      Put(sourceRow[columnMap_[static_cast<size_t>(x)]], targetRow[x], transparent, top_);
  }
}

void Canvas::DrawScaled(const Picture& picture, double x, double y, double scale, double angle,
                        bool transparent, bool mirror) {
  if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(angle) || !std::isfinite(x) ||
      !std::isfinite(y))
    return;
  const double width = picture.Width() * scale;
  const double height = picture.Height() * scale;
  if (width > MaxExtent || height > MaxExtent || std::fabs(x) > MaxExtent ||
      std::fabs(y) > MaxExtent)
    return;
  if (std::fmod(angle, 2 * std::numbers::pi) != 0) {
    DrawTurned(picture, x, y, width, height, angle, transparent, mirror);
    return;
  }
  // Not turned: the covered pixels are those whose centres lie inside the scaled picture.
  const Rect area{static_cast<int64_t>(std::floor(x - width / 2 + 0.5)),
                  static_cast<int64_t>(std::floor(y - height / 2 + 0.5)),
                  static_cast<int64_t>(std::floor(x + width / 2 + 0.5)),
                  static_cast<int64_t>(std::floor(y + height / 2 + 0.5))};
  if (area.Empty()) return;
  if (!mirror && area.right - area.left == picture.Width() &&
      area.bottom - area.top == picture.Height()) {
    Draw(picture, area.left, area.top, transparent);
    return;
  }
  DrawMapped(picture, area, mirror, false, transparent);
}

// Turned: each target pixel whose centre falls inside the turned picture takes the picture's
// pixel under it, found by turning back. Rare in this game, so plain and exact rather than fast.
void Canvas::DrawTurned(const Picture& picture, double x, double y, double width, double height,
                        double angle, bool transparent, bool mirror) {
  const double cosine = std::cos(angle);
  const double sine = std::sin(angle);
  const double reachX = (std::fabs(cosine) * width + std::fabs(sine) * height) / 2;
  const double reachY = (std::fabs(sine) * width + std::fabs(cosine) * height) / 2;
  const Rect visible = Clip({static_cast<int64_t>(std::floor(x - reachX)),
                             static_cast<int64_t>(std::floor(y - reachY)),
                             static_cast<int64_t>(std::ceil(x + reachX)),
                             static_cast<int64_t>(std::ceil(y + reachY))});
  if (visible.Empty()) return;
  ClearNow();

  // Turning back by -angle and undoing the scale: picture coordinates per target pixel step.
  const double scaleX = picture.Width() / width;
  const double scaleY = picture.Height() / height;
  const double stepU = cosine * scaleX, stepV = -sine * scaleY;  // one pixel to the right
  const double rowU = sine * scaleX, rowV = cosine * scaleY;     // one pixel down
  const double halfWidth = picture.Width() / 2.0, halfHeight = picture.Height() / 2.0;
  for (int64_t row = visible.top; row < visible.bottom; ++row) {
    const double offsetX = visible.left + 0.5 - x;
    const double offsetY = row + 0.5 - y;
    double u = offsetX * stepU + offsetY * rowU + halfWidth;
    double v = offsetX * stepV + offsetY * rowV + halfHeight;
    uint32_t* targetRow = target_.pixels + row * target_.pitch;
    for (int64_t column = visible.left; column < visible.right;
         ++column, u += stepU, v += stepV) {
      if (u < 0 || v < 0 || u >= picture.Width() || v >= picture.Height()) continue;
      int sourceX = static_cast<int>(u);
      if (mirror) sourceX = picture.Width() - 1 - sourceX;
      Put(picture.Pixel(sourceX, static_cast<int>(v)), targetRow[column], transparent, top_);
    }
  }
}

}  // namespace tessarun::pixels
