// The scene's backdrop: a day sky over snowy mountains, green hills and a wooded ridge that
// falls away into a dark ravine below the level's ground line (seen through the pits).
#include "tile_sheet.h"

#include "scenery.h"

namespace {
constexpr int Pixel = 2;  // screen pixels per canvas pixel
constexpr int Period = BackdropRepeat / Pixel;

Rgba C(uint32_t rgb) { return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255}; }
}  // namespace

Image MakeBackdrop() {
  Image canvas(SheetWidth / Pixel, SheetHeight / Pixel, C(0x000000));
  // Sky from the banner (y 20, screen 40) down to the mountains.
  PaintGradient(canvas, 0, 330, {C(0x2a5fc0), C(0x4a8ae0), C(0x84c0f2), C(0xcdeeff)}, 12);
  PaintClouds(canvas, 5, 70, 150, Period, 11, C(0xffffff), C(0xd6e8f6));
  PaintClouds(canvas, 4, 170, 230, Period, 23, C(0xf0f8ff), C(0xc8dcf0));

  const Ridge mountains{262, {{3, 30, 0.3}, {7, 16, 1.1}, {13, 6, 2.0}}, Period};
  PaintRidge(canvas, mountains, C(0x9ab4e0), C(0x7896c8), Transparent, 120);
  PaintSnow(canvas, mountains, 250, 10, C(0xf4f8ff));

  const Ridge hills{352, {{4, 18, 0.7}, {9, 8, 2.3}, {17, 3, 0.4}}, Period};
  PaintRidge(canvas, hills, C(0x78ba90), C(0x5a9a78), C(0xa8dcb0), 60);

  // The wooded ridge in front, the last layer above the ground line (canvas 440 = screen
  // 880, the top of row 22); below it the ravine darkens to almost black.
  const Ridge woods{404, {{5, 10, 1.9}, {11, 5, 0.2}}, Period};
  PaintTrees(canvas, woods, 24, 5, C(0x2c6a4c), C(0x3e8a5e));
  PaintRidge(canvas, woods, C(0x347a54), C(0x0c161c), C(0x4a9a66), 136);
  return canvas.ScaledUp(Pixel);
}

Image MakeTiledSheet(const Image& tileRow) {
  Image sheet = MakeBackdrop();
  sheet.Paste(tileRow, 0, 0);
  return sheet;
}
