// img/tiled.png: the 16 level tiles in its top-left 640 x 40, and the backdrop that the game
// draws from the whole sheet behind the level while it scrolls.
#pragma once

#include "image.h"

// The sheet is 5760 x 1080. The game moves the backdrop 3 pixels per 10 of scroll, to
// x = -1152 at the end of the level, and to x = -3840 in the frame that reaches the goal; the
// painting repeats every 2688 pixels (3840 - 1152), so that last frame looks the same.
constexpr int SheetWidth = 5760, SheetHeight = 1080;
constexpr int BackdropRepeat = 2688;

Image MakeBackdrop();
// The backdrop with the tile row (16 tiles of 40 x 40, scaled already) pasted at (0, 0).
Image MakeTiledSheet(const Image& tileRow);
