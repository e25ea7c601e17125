// Title, win and lose pictures: painted scenery, big pixel letters and the game's sprites
// drawn large. Painted on a 960 x 540 canvas whose pixels are doubled, like the sprites.
#include "screens.h"

#include "scenery.h"

namespace {
constexpr int Pixel = 2;
constexpr int W = ScreenWidth / Pixel, H = ScreenHeight / Pixel;
constexpr int Period = W;  // these pictures do not scroll; one period spans the width

Rgba C(uint32_t rgb) { return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255}; }

// Centres a line of letters on the canvas.
void Centered(Image& canvas, const BitmapFont& font, const std::string& text, int y, const LetterStyle& style) {
  DrawLetters(canvas, font, text, (W - LettersWidth(font, text, style)) / 2, y, style);
}

// A strip of the level's own ground along the bottom of a picture: grass tiles over dirt.
void GroundStrip(Image& canvas, const PixelArt& art, int top) {
  const Image grass = art.Render("tile-grass"), dirt = art.Render("tile-dirt");
  for (int x = 0; x < W; x += grass.width()) {
    canvas.Draw(grass, x, top);
    for (int y = top + grass.height(); y < H; y += dirt.height()) canvas.Draw(dirt, x, y);
  }
}

// The light band of the end screens: parchment with a border and mosaic corners, left empty
// in the middle where the game writes its line.
void EndBand(Image& canvas, Rgba paper, Rgba edge, Rgba accent) {
  const int top = EndBandTop / Pixel;
  canvas.FillRect(0, top, W, H - top, paper);
  canvas.FillRect(0, top, W, 2, edge);
  canvas.FillRect(0, top + 3, W, 1, accent);
  for (int i = 0; i < 6; ++i) {  // small mosaic squares at both ends of the band
    const Rgba c = i % 2 ? accent : edge;
    canvas.FillRect(16 + i * 10, top + 26, 7, 7, c);
    canvas.FillRect(W - 23 - i * 10, top + 26, 7, 7, c);
  }
}

LetterStyle TitleStyle() {
  LetterStyle s;
  s.block = 11;
  s.top = C(0xffe27a);
  s.bottom = C(0xf07a2a);
  s.outline = C(0x2a1430);
  s.outlineWidth = 3;
  s.shadow = C(0x5a2a5a);
  s.shadowOffset = 6;
  s.highlight = C(0xfff6c8);
  return s;
}

LetterStyle SmallStyle(Rgba fill, Rgba outline) {
  LetterStyle s;
  s.block = 4;
  s.top = fill;
  s.bottom = fill;
  s.outline = outline;
  s.outlineWidth = 2;
  s.shadow = Transparent;
  return s;
}

// The small print of the pictures (the controls, the hint on the end screens): 2 canvas pixels
// a glyph pixel, 28 pixels high on the screen.
LetterStyle SmallPrint(Rgba fill, Rgba outline) {
  LetterStyle s = SmallStyle(fill, outline);
  s.block = 2;
  s.outlineWidth = 1;
  return s;
}

// Under the line the game writes in Japanese at (800, 1000), the same in English.
void SpaceHint(Image& canvas, const BitmapFont& font, Rgba ink, Rgba paper) {
  Centered(canvas, font, "SPACE OR X: BACK TO THE TITLE", SpaceHintTop / Pixel, SmallPrint(ink, paper));
}

}  // namespace

Image MakeTitleScreen(const BitmapFont& font, const PixelArt& art) {
  Image canvas(W, H, C(0));
  // Evening sky, a low sun behind the mountains.
  PaintGradient(canvas, 0, 380, {C(0x1e1a4a), C(0x4a2a78), C(0xb04a7a), C(0xf08a5a), C(0xffc878), C(0xffd890)}, 16);
  PaintStars(canvas, 70, 4, 110, 3, C(0xfff4d0));
  PaintDisc(canvas, 700, 262, 46, C(0xffe29a), C(0xfff4d0));
  PaintClouds(canvas, 4, 150, 230, Period, 41, C(0xf8a8a0), C(0xc86a8a));
  const Ridge mountains{300, {{2, 26, 0.9}, {5, 14, 2.2}, {11, 5, 0.5}}, Period};
  PaintRidge(canvas, mountains, C(0x6a4a8a), C(0x4a3a70), Transparent, 90);
  PaintSnow(canvas, mountains, 282, 8, C(0xf8d8e8));
  const Ridge hills{372, {{3, 14, 0.2}, {7, 6, 1.7}}, Period};
  PaintTrees(canvas, hills, 26, 9, C(0x2a3a5a), C(0x3a4e70));
  PaintRidge(canvas, hills, C(0x34507a), C(0x1a2440), C(0x5070a0), 100);
  constexpr int ground = 434;
  GroundStrip(canvas, art, ground);

  Centered(canvas, font, "TESSARUN", 64, TitleStyle());
  LetterStyle sub = SmallStyle(C(0xfff0d8), C(0x2a1430));
  sub.block = 3;
  Centered(canvas, font, "A RUN ACROSS THE MOSAIC HILLS", 168, sub);

  // The hero on the grass, a shot flying, the bat waiting further on.
  DrawScaled(canvas, art.Render("hero-run-0"), 250, ground - 50 * 3, 3);
  DrawScaled(canvas, art.Render("shot"), 380, ground - 110, 2);
  DrawScaled(canvas, art.Render("bat-0"), 600, 300, 3);

  LetterStyle press = SmallStyle(C(0xffffff), C(0x1c1826));
  press.block = 5;
  press.top = C(0xffffff);
  press.bottom = C(0xbfe8ff);
  press.shadow = C(0x1c1826);
  press.shadowOffset = 3;
  Centered(canvas, font, "PRESS ENTER OR START", ground + 2, press);

  // How to play, on a dark band along the bottom: the keyboard, then the gamepad. B and the
  // arrows are keys by their place, as on a US keyboard. Then how to quit: Escape does nothing
  // on the title, and fullscreen hides the window's close button, so the last line says what
  // does (the window manager's Alt+F4 closes the window as its close button does).
  canvas.FillRect(0, ControlsBandTop / Pixel, W, H - ControlsBandTop / Pixel, C(0x1c1826));
  canvas.FillRect(0, ControlsBandTop / Pixel, W, 1, C(0xf08a5a));
  const LetterStyle controls = SmallPrint(C(0xfff0d8), C(0x1c1826));
  const char* lines[ControlsLineCount] = {
      "KEYS:  LEFT/RIGHT RUN   B JUMP   SPACE FIRE   ESC LEAVE A GAME",
      "GAMEPAD:  D-PAD/STICK RUN   A JUMP   X FIRE   BACK LEAVE A GAME",
      "TO QUIT, HOLD ESC OR BACK.   ON THE TITLE: ALT+F4 OR THE CLOSE BUTTON",
  };
  for (int line = 0; line < ControlsLineCount; ++line)
    Centered(canvas, font, lines[line], (ControlsFirstLine + line * ControlsLineStep) / Pixel, controls);
  return canvas.ScaledUp(Pixel);
}

Image MakeWinScreen(const BitmapFont& font, const PixelArt& art) {
  Image canvas(W, H, C(0));
  // A bright morning after the run: clear sky, the sun up high, green hills.
  PaintGradient(canvas, 0, 380, {C(0x3a8ae8), C(0x6ab4f4), C(0xa8dcff), C(0xe8f8ff), C(0xf4fcff)}, 14);
  PaintDisc(canvas, 800, 80, 34, C(0xfff2a8), C(0xffffff));
  PaintClouds(canvas, 4, 250, 290, Period, 77, C(0xffffff), C(0xd8eaf8));
  const Ridge hills{330, {{2, 20, 1.3}, {5, 9, 0.4}, {9, 4, 2.6}}, Period};
  PaintRidge(canvas, hills, C(0x88cc7a), C(0x5aa860), C(0xb8ec98), 80);
  const Ridge near{400, {{3, 10, 0.6}, {8, 4, 1.2}}, Period};
  PaintTrees(canvas, near, 30, 12, C(0x2e7a48), C(0x48a060));
  PaintRidge(canvas, near, C(0x4a9a58), C(0x2a6a40), C(0x7ac878), 60);
  GroundStrip(canvas, art, 440);

  Centered(canvas, font, "STAGE CLEAR!", 70, [] {
    LetterStyle s = TitleStyle();
    s.block = 9;
    return s;
  }());
  LetterStyle sub = SmallStyle(C(0xffffff), C(0x1c3a5a));
  sub.block = 4;
  Centered(canvas, font, "THE MOSAIC HILLS ARE SAFE", 172, sub);

  // The hero beside the goal flag.
  const Image pole = art.Render("tile-goal-pole"), flag = art.Render("tile-goal-flag");
  for (int i = 1; i <= 3; ++i) DrawScaled(canvas, pole, 560, 440 - 20 * 3 * i, 3);
  DrawScaled(canvas, flag, 560, 440 - 20 * 3 * 4, 3);
  DrawScaled(canvas, art.Render("hero-jump-2"), 380, 440 - 50 * 3 - 20, 3);
  EndBand(canvas, C(0xfaf2d8), C(0xc8a860), C(0x5cbf48));
  SpaceHint(canvas, font, C(0x5a4a20), C(0xfaf2d8));
  return canvas.ScaledUp(Pixel);
}

Image MakeLoseScreen(const BitmapFont& font, const PixelArt& art) {
  Image canvas(W, H, C(0));
  // Night has fallen: stars, a pale moon, dark hills.
  PaintGradient(canvas, 0, 400, {C(0x0a0a22), C(0x1a1a44), C(0x2e2a5e), C(0x4a3a72), C(0x54407a)}, 12);
  PaintStars(canvas, 160, 4, 300, 19, C(0xe8e8ff));
  PaintDisc(canvas, 860, 58, 26, C(0xe8e8f4), C(0xffffff));
  PaintDisc(canvas, 871, 51, 21, C(0x12122e), Transparent);  // a crescent
  const Ridge hills{320, {{2, 22, 0.1}, {6, 9, 1.9}}, Period};
  PaintRidge(canvas, hills, C(0x3a2e64), C(0x241c44), C(0x5a4a8a), 80);
  const Ridge near{404, {{4, 9, 2.8}, {9, 4, 0.3}}, Period};
  PaintTrees(canvas, near, 28, 21, C(0x141a2e), C(0x222a44));
  PaintRidge(canvas, near, C(0x1c2238), C(0x0a0c18), C(0x2e3658), 80);

  LetterStyle title = TitleStyle();
  title.block = 10;
  title.top = C(0xf4c8ff);
  title.bottom = C(0xa85ad8);
  title.highlight = C(0xffffff);
  title.shadow = C(0x0a0a22);
  Centered(canvas, font, "GAME OVER", 90, title);
  LetterStyle sub = SmallStyle(C(0xe8e0ff), C(0x0a0a22));
  sub.block = 4;
  Centered(canvas, font, "TRY AGAIN, TESS!", 196, sub);

  // The bat looks on while the hero reels.
  DrawScaled(canvas, art.Render("bat-1"), 420, 270, 4);
  DrawScaled(canvas, art.Render("hero-hurt"), 150, 300, 3, true);
  EndBand(canvas, C(0xece6f4), C(0x8a7ab0), C(0xb37ad6));
  SpaceHint(canvas, font, C(0x3a2e64), C(0xece6f4));
  return canvas.ScaledUp(Pixel);
}
