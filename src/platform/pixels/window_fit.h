// Where the game's window goes and where its frame goes inside it: plain arithmetic on sizes,
// no SDL, so that every case (a laptop, a panel, a window manager's borders, odd sizes) is a
// unit test.
//
// The frame is always drawn at its own size (1920 x 1080). The window shows it whole at the
// largest size of the same shape that fits, centred, with black bars wherever the window's
// shape differs; at exactly the frame's size nothing is scaled.
#pragma once

#include "platform/platform.h"

namespace tessarun::pixels {

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

// What a window manager draws around a window's interior: its title bar and edges.
struct Borders {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const Borders&) const = default;
};

// The largest rectangle of frameWidth x frameHeight's shape that fits in an area of
// areaWidth x areaHeight, centred in it (x and y from the area's top-left corner). Sides are
// rounded to the nearest pixel and never exceed the area; an empty area gives an empty box.
Box Letterbox(int areaWidth, int areaHeight, int frameWidth, int frameHeight);

// The window's interior at start, in desktop coordinates, on a desktop whose usable area (less
// panels and docks) is `usable`: the frame's own size where that fits with the borders around
// it, otherwise the largest interior of the frame's shape that does (never below the minimum
// window). Either way the window with its borders is centred in the usable area.
Box StartUpWindow(const Box& usable, const Borders& borders, int frameWidth, int frameHeight);

// A window of the interior size the player asked for, centred in the usable area with its
// borders; it may be larger than the desktop, as asked.
Box CentredWindow(const Box& usable, const Borders& borders, int width, int height);

}  // namespace tessarun::pixels
