// Procedural painting for the backdrop and the full-screen pictures: banded sky gradients,
// mountain and hill ridges, clouds, stars, trees. Everything is drawn on a canvas whose pixels
// the pictures later double, so the scenery has the same chunky pixels as the sprites.
//
// Landscapes repeat every `period` canvas pixels, so a backdrop can be made seamless at any
// shift that is a multiple of it. Randomness comes from a fixed hash, never from a clock, so
// the same call paints the same pixels.
#pragma once

#include <vector>

#include "image.h"

// A number from 0 to 1 fixed by its three inputs.
double Hash01(int x, int y, int seed);

// Sky: colour stops spread evenly from y0 to y1, in `bands` flat bands with a dithered seam
// between neighbours, like a 16-bit game's sky.
void PaintGradient(Image& canvas, int y0, int y1, const std::vector<Rgba>& stops, int bands);

// A wavy skyline: base height plus waves that fit a whole number of times into the period.
struct Wave {
  int cycles;    // per period
  double size;   // canvas pixels
  double phase;  // radians
};
struct Ridge {
  double base;
  std::vector<Wave> waves;
  int period;
  int HeightAt(int x) const;  // the ridge's y at column x
};

// Fills from the ridge down to the canvas bottom: `top` colour near the ridge darkening to
// `bottom`, with a lit `rim` one pixel deep along the ridge (transparent for none).
void PaintRidge(Image& canvas, const Ridge& ridge, Rgba top, Rgba bottom, Rgba rim, int depth);

// Snow on the peaks: pixels within `depth` of the ridge where the ridge is above `line`.
void PaintSnow(Image& canvas, const Ridge& ridge, int line, int depth, Rgba snow);

// Round pixel clouds: `count` per period between y0 and y1.
void PaintClouds(Image& canvas, int count, int y0, int y1, int period, int seed, Rgba light, Rgba shade);

// Twinkling stars between y0 and y1.
void PaintStars(Image& canvas, int count, int y0, int y1, int seed, Rgba color);

// Pine and round trees standing on the ridge, `spacing` apart on average.
void PaintTrees(Image& canvas, const Ridge& ridge, int spacing, int seed, Rgba body, Rgba lit);

// A filled disc with a rim.
void PaintDisc(Image& canvas, int cx, int cy, int r, Rgba fill, Rgba rim);

// Lays a picture scaled up by a whole factor on the canvas (for sprites on the title).
void DrawScaled(Image& canvas, const Image& sprite, int x, int y, int factor, bool mirror = false);
