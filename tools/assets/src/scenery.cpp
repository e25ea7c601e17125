// Procedural scenery painted with integer-indexed hashes and periodic waves.
#include "scenery.h"

#include <algorithm>
#include <cmath>

namespace {
// The painters write straight onto the canvas in call order, so a scene is built from back to
// front: sky, disc, clouds, far ridge, trees, near ridge. Ridge::HeightAt is the one skyline that
// PaintRidge, PaintSnow and PaintTrees share, which keeps them aligned when given the same ridge;
// y grows downward, so a smaller height is a higher peak. Clouds, stars and trees draw each
// property from Hash01 with its own second argument, 1 to 10 between them, so position, size and
// kind vary independently under one seed.
constexpr double Pi = 3.14159265358979323846;

// 4 x 4 ordered dither thresholds, 0..15.
constexpr int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Needs at least one stop. With 6 stops, t = 0.5 becomes 2.5, halfway between stops 2 and 3.
Rgba GradientAt(const std::vector<Rgba>& stops, double t) {
  if (stops.size() == 1) return stops[0];
  t = std::clamp(t, 0.0, 1.0) * (stops.size() - 1);
  // Capped so that t = 1 mixes fully to the last stop instead of reading one past it.
  const size_t i = std::min(static_cast<size_t>(t), stops.size() - 2);
  return Mix(stops[i], stops[i + 1], t - i);
}
}  // namespace

double Hash01(int x, int y, int seed) {
  // Unsigned arithmetic wraps, so negative coordinates and large products are well defined.
  uint32_t v = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 1442695041u;
  v = (v ^ (v >> 13)) * 1274126177u;
  v ^= v >> 16;
  // The divisor is the largest uint32_t, so exactly 1.0 can come out as well as 0.
  return v / 4294967295.0;
}

void PaintGradient(Image& canvas, int y0, int y1, const std::vector<Rgba>& stops, int bands) {
  const int height = std::max(1, y1 - y0);
  for (int y = y0; y < y1; ++y) {
    const double pos = (y - y0) * double(bands) / height;  // 0 .. bands
    const int band = static_cast<int>(pos);
    const double within = pos - band;
    for (int x = 0; x < canvas.width(); ++x) {
      // In the last quarter of a band, dither towards the next one.
      int b = band;
      // Halfway through that quarter, at 0.875, the left side is 8, so thresholds 0 to 7 pass and
      // half of the 4 x 4 pattern takes the next band.
      if (within > 0.75 && (within - 0.75) * 4 * 16 > Bayer[y & 3][x & 3]) ++b;
      // The cap stops the last band from dithering past the end. Dividing by bands - 1 gives the
      // first and last bands exactly the first and last stops.
      canvas.Set(x, y, GradientAt(stops, std::min(b, bands - 1) / double(std::max(1, bands - 1))));
    }
  }
}

int Ridge::HeightAt(int x) const {
  double y = base;
  // Whole cycles bring each sine back to its start after `period` columns. The product is already
  // double before the division, so nothing is truncated.
  for (const Wave& w : waves) y += w.size * std::sin(2 * Pi * w.cycles * x / period + w.phase);
  return static_cast<int>(std::lround(y));
}

void PaintRidge(Image& canvas, const Ridge& ridge, Rgba top, Rgba bottom, Rgba rim, int depth) {
  for (int x = 0; x < canvas.width(); ++x) {
    const int h = ridge.HeightAt(x);
    // A ridge above the canvas starts at row 0, but d still counts from the ridge, so the shading
    // does not shift.
    for (int y = std::max(0, h); y < canvas.height(); ++y) {
      const int d = y - h;
      // Darken in steps of 6 pixels with a dithered edge, down to `depth`.
      const double t = std::min(1.0, (d / 6 * 6) / double(std::max(1, depth)));
      // Runs from -0.04 to 0.035, enough to break up the step edges; the sum given to Mix can
      // therefore fall slightly outside 0 to 1.
      const double dither = (Bayer[y & 3][x & 3] / 16.0 - 0.5) * 0.08;
      Rgba c = Mix(top, bottom, t + dither);
      if (d == 0 && rim.a) c = rim;
      canvas.Set(x, y, c);
    }
  }
}

void PaintSnow(Image& canvas, const Ridge& ridge, int line, int depth, Rgba snow) {
  for (int x = 0; x < canvas.width(); ++x) {
    const int h = ridge.HeightAt(x);
    if (h >= line) continue;
    const int reach = std::min(depth, (line - h) / 2 + 1 + static_cast<int>(Hash01(x / 3, 0, 7) * 3));
    for (int y = h; y < h + reach; ++y) canvas.Set(x, y, snow);
  }
}

void PaintClouds(Image& canvas, int count, int y0, int y1, int period, int seed, Rgba light, Rgba shade) {
  for (int i = 0; i < count; ++i) {
    const int cx = static_cast<int>(Hash01(i, 1, seed) * period);
    const int cy = y0 + static_cast<int>(Hash01(i, 2, seed) * (y1 - y0));
    const int size = 10 + static_cast<int>(Hash01(i, 3, seed) * 16);
    const int puffs = 3 + static_cast<int>(Hash01(i, 4, seed) * 3);
    // A cloud is a row of overlapping circles on a flat base, shaded on its underside.
    for (int copy = -period; copy < canvas.width() + period; copy += period)
      for (int p = 0; p < puffs; ++p) {
        // Puffs sit 0.9 of `size` apart, the middle one at full radius and the others at 0.7, so
        // neighbours overlap.
        const int px = copy + cx + (p - puffs / 2) * size * 9 / 10;
        const int r = size * (p == puffs / 2 ? 10 : 7) / 10;
        const int py = cy - r / 2;
        for (int y = py - r; y <= cy + 2; ++y)
          for (int x = px - r; x <= px + r; ++x)
            if ((x - px) * (x - px) + (y - py) * (y - py) <= r * r)
              canvas.Set(x, y, y > cy - 3 ? shade : light);
      }
  }
}

void PaintStars(Image& canvas, int count, int y0, int y1, int seed, Rgba color) {
  for (int i = 0; i < count; ++i) {
    // Spread over the canvas width, not a period, so stars do not repeat as clouds and trees do.
    const int x = static_cast<int>(Hash01(i, 5, seed) * canvas.width());
    const int y = y0 + static_cast<int>(Hash01(i, 6, seed) * (y1 - y0));
    canvas.Set(x, y, color);
    if (Hash01(i, 7, seed) > 0.85) {  // a few bright ones with a cross
      canvas.Set(x - 1, y, Mix(color, Transparent, 0.0));
      canvas.Set(x + 1, y, color);
      canvas.Set(x, y - 1, color);
      canvas.Set(x, y + 1, color);
    }
  }
}

void PaintTrees(Image& canvas, const Ridge& ridge, int spacing, int seed, Rgba body, Rgba lit) {
  for (int i = 0; i * spacing < ridge.period; ++i) {
    // The shift stays within 0.6 of a slot, so neighbouring trees never swap places or coincide.
    const int base = i * spacing + static_cast<int>(Hash01(i, 8, seed) * spacing * 0.6);
    const bool pine = Hash01(i, 9, seed) > 0.45;
    const int height = 14 + static_cast<int>(Hash01(i, 10, seed) * 14);
    for (int copy = 0; copy < canvas.width() + ridge.period; copy += ridge.period) {
      const int cx = copy + base;
      // Sunk 3 pixels below the skyline, so a ridge painted afterwards hides the foot of the
      // trunk.
      const int ground = ridge.HeightAt(cx) + 3;
      if (pine) {
        for (int dy = 0; dy < height; ++dy) {
          // The last two of every five rows are one pixel wider on each side, which makes the
          // tiers of branches. At height 20, row 14 has half-width 5 and row 15 drops back to 4.
          const int half = (dy * 6 / height) + ((dy % 5) > 2 ? 1 : 0);
          for (int dx = -half; dx <= half; ++dx)
            canvas.Set(cx + dx, ground - height + dy, dx < 0 && dx > -half ? lit : body);
        }
        canvas.FillRect(cx - 1, ground - 2, 3, 3, body);
      } else {
        const int r = height / 3;
        for (int y = -r; y <= r; ++y)
          for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r)
              canvas.Set(cx + x, ground - height + r + y, (x + y < -r / 2) ? lit : body);
        // The trunk starts at the crown's lowest row and ends on `ground`: height 24 gives r = 8
        // and a trunk 9 pixels high.
        canvas.FillRect(cx - 1, ground - height + 2 * r, 3, height - 2 * r + 1, body);
      }
    }
  }
}

void PaintDisc(Image& canvas, int cx, int cy, int r, Rgba fill, Rgba rim) {
  for (int y = -r - 1; y <= r + 1; ++y)
    for (int x = -r - 1; x <= r + 1; ++x) {
      // Squared distances avoid a root; the rim is the ring between r and r + 1.
      const int d = x * x + y * y;
      if (d <= r * r) canvas.Set(cx + x, cy + y, fill);
      else if (d <= (r + 1) * (r + 1) && rim.a) canvas.Set(cx + x, cy + y, rim);
    }
}

void DrawScaled(Image& canvas, const Image& sprite, int x, int y, int factor, bool mirror) {
  for (int sy = 0; sy < sprite.height(); ++sy)
    for (int sx = 0; sx < sprite.width(); ++sx) {
      // Only the source column is flipped, so x is the left edge of the drawn sprite either way.
      const Rgba c = sprite.At(mirror ? sprite.width() - 1 - sx : sx, sy);
      if (c.a) canvas.BlendRect(x + sx * factor, y + sy * factor, factor, factor, c);
    }
}
