// The three full-screen pictures, 1920 x 1080: the title (img/start.png), with the controls
// along its bottom, and the two end screens (img/win.png, img/loose.png). The end screens keep
// a light band at the bottom, where the game writes its black line of text at (800, 1000), and
// an English hint for Space beneath it.
#pragma once

#include "bitmap_font.h"
#include "image.h"
#include "pixel_art.h"

constexpr int ScreenWidth = 1920, ScreenHeight = 1080;
// The light band of the end screens: from this y to the bottom. The game's line of text takes
// y = 1000 to 1030; the English hint for Space lies below it, from SpaceHintTop.
constexpr int EndBandTop = 960;
constexpr int SpaceHintTop = 1042;
// The title's dark band with the controls: from this y to the bottom, its lines of small print
// (28 pixels high) from ControlsFirstLine, one every ControlsLineStep.
constexpr int ControlsBandTop = 956;
constexpr int ControlsFirstLine = 968;
constexpr int ControlsLineStep = 36;
constexpr int ControlsLineCount = 3;

Image MakeTitleScreen(const BitmapFont& font, const PixelArt& art);
Image MakeWinScreen(const BitmapFont& font, const PixelArt& art);
Image MakeLoseScreen(const BitmapFont& font, const PixelArt& art);
