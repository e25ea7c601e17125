// Where the window goes at start and where the frame goes inside it, on the desktops players
// have: a 1366 x 768 laptop, a 1920 x 1080 desktop with a panel and a title bar, 1440p and 4K,
// windows dragged to odd sizes.
#include "platform/pixels/window_fit.h"

#include <gtest/gtest.h>

namespace {

using tessarun::pixels::Borders;
using tessarun::pixels::Box;
using tessarun::pixels::CentredWindow;
using tessarun::pixels::Letterbox;
using tessarun::pixels::StartUpWindow;

struct LetterboxCase {
  const char* name;
  int areaWidth, areaHeight;
  Box expected;
};

TEST(Letterbox, LargestCentredFrameThatFits) {
  const LetterboxCase cases[] = {
      {"the frame's own size", 1920, 1080, {0, 0, 1920, 1080}},
      {"4K, twice the frame", 3840, 2160, {0, 0, 3840, 2160}},
      {"1440p", 2560, 1440, {0, 0, 2560, 1440}},
      // 1366 x 768 is a hair wider than 16:9: the frame is 1365.33 wide there.
      {"a 1366 x 768 laptop", 1366, 768, {0, 0, 1365, 768}},
      {"wider: bars left and right", 1000, 400, {144, 0, 711, 400}},
      {"taller: bars above and below", 1000, 700, {0, 68, 1000, 563}},
      {"a hair wider than the frame", 1000, 562, {0, 0, 999, 562}},
      {"odd sizes", 641, 359, {1, 0, 638, 359}},
      {"ultrawide", 3440, 1440, {440, 0, 2560, 1440}},
      {"portrait", 1080, 1920, {0, 656, 1080, 608}},
      {"one pixel high", 1000, 1, {499, 0, 2, 1}},
      {"a sliver keeps one pixel", 1, 1000, {0, 499, 1, 1}},
      {"no area", 0, 768, {0, 0, 0, 0}},
      {"a negative area", -5, 768, {0, 0, 0, 0}},
  };
  for (const LetterboxCase& test : cases) {
    SCOPED_TRACE(test.name);
    const Box box = Letterbox(test.areaWidth, test.areaHeight, 1920, 1080);
    EXPECT_EQ(box, test.expected) << box.x << "," << box.y << " " << box.width << "x"
                                  << box.height;
    // Whatever the area, the box lies inside it.
    if (test.areaWidth > 0 && test.areaHeight > 0) {
      EXPECT_GE(box.x, 0);
      EXPECT_GE(box.y, 0);
      EXPECT_LE(box.x + box.width, test.areaWidth);
      EXPECT_LE(box.y + box.height, test.areaHeight);
    }
  }
}

struct StartUpCase {
  const char* name;
  Box usable;
  Borders borders;
  Box expected;
};

TEST(StartUpWindow, FrameSizeWhereItFitsElseLargestThatDoes) {
  const Borders none{};
  const Borders titleBar{24, 1, 1, 1};
  const StartUpCase cases[] = {
      // No window manager: no borders, no panel; the window is exactly the frame, as always.
      {"bare 1920 x 1080", {0, 0, 1920, 1080}, none, {0, 0, 1920, 1080}},
      {"1920 x 1080 with a title bar", {0, 0, 1920, 1080}, titleBar, {22, 24, 1876, 1055}},
      {"1920 x 1080 with a 30 px panel below", {0, 0, 1920, 1050}, titleBar,
       {49, 24, 1822, 1025}},
      {"1920 x 1080 with a 30 px panel above", {0, 30, 1920, 1050}, titleBar,
       {49, 54, 1822, 1025}},
      {"a 1366 x 768 laptop with a panel", {0, 0, 1366, 740}, titleBar, {47, 24, 1271, 715}},
      {"a 1366 x 768 laptop, no window manager", {0, 0, 1366, 768}, none, {0, 0, 1365, 768}},
      {"1440p: the frame's own size, centred", {0, 0, 2560, 1410}, titleBar,
       {320, 176, 1920, 1080}},
      {"just room for the frame", {0, 0, 1922, 1105}, titleBar, {1, 24, 1920, 1080}},
      {"a second monitor to the right", {1920, 0, 1366, 768}, none, {1920, 0, 1365, 768}},
      {"too small even for the smallest window", {0, 0, 400, 200}, titleBar,
       {1, 24, 480, 270}},
  };
  for (const StartUpCase& test : cases) {
    SCOPED_TRACE(test.name);
    const Box box = StartUpWindow(test.usable, test.borders, 1920, 1080);
    EXPECT_EQ(box, test.expected) << box.x << "," << box.y << " " << box.width << "x"
                                  << box.height;
  }
}

TEST(StartUpWindow, WindowAndBordersLieInsideTheUsableArea) {
  const Borders borders{30, 4, 4, 4};
  for (const Box usable : {Box{0, 0, 1366, 738}, Box{0, 0, 1280, 1024}, Box{100, 50, 1600, 870},
                           Box{0, 0, 1920, 1080}, Box{0, 0, 800, 600}}) {
    const Box window = StartUpWindow(usable, borders, 1920, 1080);
    EXPECT_GE(window.x - borders.left, usable.x);
    EXPECT_GE(window.y - borders.top, usable.y);
    EXPECT_LE(window.x + window.width + borders.right, usable.x + usable.width);
    EXPECT_LE(window.y + window.height + borders.bottom, usable.y + usable.height);
    // The interior has the frame's shape to within a pixel: no bars at start.
    EXPECT_EQ(Letterbox(window.width, window.height, 1920, 1080).width, window.width);
  }
}

TEST(CentredWindow, AskedSizeCentredEvenWhenLargerThanTheDesktop) {
  EXPECT_EQ(CentredWindow({0, 0, 1920, 1050}, {24, 1, 1, 1}, 1000, 700), (Box{460, 186, 1000, 700}));
  // Larger than the desktop: as asked, centred, hanging off both sides.
  EXPECT_EQ(CentredWindow({0, 0, 1366, 768}, {}, 1920, 1080), (Box{-277, -156, 1920, 1080}));
}

}  // namespace
