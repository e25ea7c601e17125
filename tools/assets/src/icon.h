// The game's icon at every size it is installed in (the hicolor theme's 16 to 256), the
// window's and the web page's (192 and 512, the sizes phones take for the home screen), all drawn from the one 16 x 16 frame "icon" of art/icon.txt, each pixel repeated
// whole.
#pragma once

#include <array>

#include "image.h"
#include "pixel_art.h"

constexpr std::array<int, 6> IconSizes = {16, 32, 48, 64, 128, 256};
// The size the game gives its window (img/icon.png): large enough for any task bar, which
// scales it down.
constexpr int WindowIconSize = 64;
// The web app manifest's icons (packaging/web/): phones put one of them on the home screen.
constexpr std::array<int, 2> WebIconSizes = {192, 512};

// The icon at size x size; size must be a whole multiple of the frame's.
Image MakeIcon(const PixelArt& art, int size);
