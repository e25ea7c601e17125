// The blitter: what each kind of draw puts on a small screen, as rows of letters (pixels.h).
#include "platform/pixels/canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <numbers>

#include "pixels.h"

namespace tessarun::pixels::testing {
namespace {

using Rows = std::vector<std::string>;

// One row of the table that both CanvasDraw and CanvasOpaque run, so a new row is tested with and
// without the opaque target.
struct DrawCase {
  const char* name;
  Rows picture;
  // Decides what a transparent draw leaves out: zero-alpha pixels when true, black pixels when
  // false.
  bool alpha;
  std::function<void(Canvas&, const Picture&)> draw;
  // A dot is a pixel the draw must leave as it was, which is not the same as K, black put down.
  Rows expected;  // a 6 x 4 screen
};

// Found by GoogleTest through the argument's namespace; without it a failure would print the
// struct as raw bytes.
void PrintTo(const DrawCase& drawCase, std::ostream* out) { *out << drawCase.name; }

// Defined above DrawCases because the table copies it while it is being built, and objects in one
// file are initialised in order.
const Rows Untouched = {"......", "......", "......", "......"};
constexpr double Quarter = std::numbers::pi / 2;

// Captures by value, since the lambda is stored in a table and runs long after this call has
// returned.
auto At(int64_t x, int64_t y, bool transparent) {
  return [=](Canvas& canvas, const Picture& picture) { canvas.Draw(picture, x, y, transparent); };
}
// The second corner is exclusive: (4, 2) to (6, 4) covers columns 4 and 5 and rows 2 and 3. A
// second corner left of the first mirrors the picture, and equal corners cover nothing.
auto Stretched(int64_t x1, int64_t y1, int64_t x2, int64_t y2, bool transparent) {
  return [=](Canvas& canvas, const Picture& picture) {
    canvas.DrawStretched(picture, x1, y1, x2, y2, transparent);
  };
}
// x and y give the centre, not the corner: a 2 x 2 picture at (3, 2) with scale 2 covers columns 1
// to 4 and rows 0 to 3. The angle is in radians and turns clockwise on the screen.
auto Scaled(double x, double y, double scale, double angle, bool transparent, bool mirror) {
  return [=](Canvas& canvas, const Picture& picture) {
    canvas.DrawScaled(picture, x, y, scale, angle, transparent, mirror);
  };
}

// The picture's _ has zero alpha and reads back as M when an opaque draw puts it down. Where a
// centred picture has an edge half way between pixels, the expected rows start at the higher one:
// RGW centred at x 3 begins at 3 - 1.5 = 1.5, so in column 2, and ScaledHalf, one row high at y 2,
// begins at 1.5, so in row 2.
const DrawCase DrawCases[] = {
    // What transparency leaves out.
    {"OpaquePutsEveryPixelIgnoringAlpha", {"RG", "_K"}, true, At(1, 1, false),
     {"......", ".RG...", ".MK...", "......"}},
    {"TransparentSkipsZeroAlpha", {"RG", "_K"}, true, At(1, 1, true),
     {"......", ".RG...", "..K...", "......"}},
    {"TransparentWithoutAlphaSkipsBlack", {"RK", "KG"}, false, At(0, 0, true),
     {"R.....", ".G....", "......", "......"}},
    {"OpaqueWithoutAlphaPutsBlack", {"RK", "KG"}, false, At(0, 0, false),
     {"RK....", "KG....", "......", "......"}},
    {"TransparentBlendsPartialAlpha", {"hR"}, true, At(2, 3, true),
     {"......", "......", "......", "..hR.."}},
    {"OpaqueDoesNotBlend", {"hR"}, true, At(2, 3, false),
     {"......", "......", "......", "..RR.."}},

    // Stretched and scaled.
    {"StretchedNaturalSize", {"RG", "GR"}, true, Stretched(4, 2, 6, 4, true),
     {"......", "......", "....RG", "....GR"}},
    {"StretchedTwiceNearestNeighbour", {"RG", "GR"}, true, Stretched(0, 0, 4, 4, true),
     {"RRGG..", "RRGG..", "GGRR..", "GGRR.."}},
    {"StretchedBackwardsFlips", {"RG"}, true, Stretched(4, 0, 0, 1, true),
     {"GGRR..", "......", "......", "......"}},
    {"StretchedEmptyDrawsNothing", {"RG"}, true, Stretched(2, 0, 2, 3, true), Untouched},
    {"StretchedKeepsTransparency", {"R_"}, true, Stretched(0, 0, 4, 1, true),
     {"RR....", "......", "......", "......"}},
    {"ScaledTwiceAboutCentre", {"RG", "GW"}, true, Scaled(3, 2, 2.0, 0, true, false),
     {".RRGG.", ".RRGG.", ".GGWW.", ".GGWW."}},
    {"ScaledOnceMirrored", {"RGW"}, true, Scaled(3, 1, 1.0, 0, true, true),
     {"......", "..WGR.", "......", "......"}},
    {"ScaledTwiceMirroredSkipsZeroAlpha", {"R_"}, true, Scaled(2, 1, 2.0, 0, true, true),
     {"..RR..", "..RR..", "......", "......"}},
    {"ScaledHalf", {"RRGG", "RRGG"}, true, Scaled(3, 2, 0.5, 0, false, false),
     {"......", "......", "..RG..", "......"}},
    {"TurnedQuarterClockwise", {"RG", "WK"}, true, Scaled(2, 2, 1.0, Quarter, false, false),
     {"......", ".WR...", ".KG...", "......"}},
    {"TurnedHalfTurnIsUpsideDown", {"RG", "WK"}, true,
     Scaled(2, 2, 1.0, std::numbers::pi, false, false), {"......", ".KW...", ".GR...", "......"}},
    {"TurnedFullTurnAsNotTurned", {"RG", "WK"}, true,
     Scaled(2, 2, 1.0, 2 * std::numbers::pi, false, false),
     {"......", ".RG...", ".WK...", "......"}},
    {"ZeroScaleDrawsNothing", {"RG"}, true, Scaled(2, 2, 0.0, 0, false, false), Untouched},
    {"NegativeScaleDrawsNothing", {"RG"}, true, Scaled(2, 2, -2.0, 0, false, false), Untouched},
    {"NotANumberDrawsNothing", {"RG"}, true, Scaled(2, 2, std::nan(""), 0, false, false),
     Untouched},
    {"HugeScaleDrawsNothing", {"RG"}, true, Scaled(2, 2, 1e300, 0.5, false, false), Untouched},

    // Clipping at every edge, and draws that cannot reach the screen.
    {"ClippedLeft", {"RGW", "GRW"}, true, At(-2, 0, true),
     {"W.....", "W.....", "......", "......"}},
    {"ClippedRight", {"RGW", "GRW"}, true, At(5, 0, true),
     {".....R", ".....G", "......", "......"}},
    {"ClippedTop", {"RG", "WK"}, true, At(0, -1, true),
     {"WK....", "......", "......", "......"}},
    {"ClippedBottom", {"RG", "WK"}, true, At(0, 3, true),
     {"......", "......", "......", "RG...."}},
    {"ClippedRunsOfTransparentRow", {"RhR_R"}, true, At(-2, 0, true),
     {"R.R...", "......", "......", "......"}},
    {"ClippedStretched", {"RG", "GR"}, true, Stretched(-2, -2, 2, 2, true),
     {"RR....", "RR....", "......", "......"}},
    {"ClippedTurned", {"RG", "WK"}, true, Scaled(0, 0, 2.0, Quarter, false, false),
     {"GG....", "GG....", "......", "......"}},
    {"OffRight", {"RG"}, true, At(6, 0, false), Untouched},
    {"OffLeft", {"RG"}, true, At(-2, 0, false), Untouched},
    {"OffTop", {"RG"}, true, At(0, -1, false), Untouched},
    {"OffBottom", {"RG"}, true, At(0, 4, false), Untouched},
    {"FarOffEveryWay", {"RG"}, true,
     [](Canvas& canvas, const Picture& picture) {
       // The picture is two pixels wide, so its right edge, INT_MAX + 2, does not fit in 32 bits;
       // clipping has to work in a wider type.
       canvas.Draw(picture, INT_MAX, INT_MAX, true);
       canvas.Draw(picture, INT_MIN, INT_MIN, false);
       // The width is INT_MAX - INT_MIN, 4294967295, which overflows an int. Every screen column
       // is covered, but the only row is far above the screen.
       canvas.DrawStretched(picture, INT_MIN, INT_MIN, INT_MAX, INT_MIN + 1, true);
       // Backwards across the whole range and zero rows high, so flipping and emptiness meet in
       // one call.
       canvas.DrawStretched(picture, INT_MAX, 0, INT_MIN, 0, false);
       // These centres lie beyond the range of a 32-bit integer, so they must be ruled out before
       // being converted to one.
       canvas.DrawScaled(picture, 1e18, -1e18, 3.0, 1.0, true, true);
       canvas.DrawScaled(picture, INT_MAX, INT_MIN, 2.0, 0, false, false);
     },
     Untouched},
};

class CanvasDraw : public ::testing::TestWithParam<DrawCase> {};

// Calls neither Clear nor Finish: with no clear pending, a draw must be in the target's pixels as
// soon as it returns.
TEST_P(CanvasDraw, PutsDownThePixelsExpected) {
  const DrawCase& drawCase = GetParam();
  Screen screen(6, 4);
  const Picture picture = MakePicture(drawCase.picture, drawCase.alpha);
  drawCase.draw(screen.canvas, picture);
  EXPECT_EQ(screen.Rows(), drawCase.expected);
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, CanvasDraw, ::testing::ValuesIn(DrawCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 40 pixels go to 40 - 3 = 37 columns and 58 - 5 = 53 rows, so one direction shrinks and the other
// grows, neither by a whole factor. A rounding slip would show as a missing or extra line at an
// edge.
TEST(CanvasStretch, CoversExactlyTheCornersGiven) {
  // A 40 x 40 tile stretched to 37 x 53 covers x 3..39 and y 5..57, nothing outside.
  Screen screen(64, 64);
  std::vector<std::string> tile(40, std::string(40, 'R'));
  screen.canvas.DrawStretched(MakePicture(tile), 3, 5, 40, 58, true);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= 3 && x < 40 && y >= 5 && y < 58;
      // ASSERT rather than EXPECT stops at the first wrong pixel instead of reporting up to 4096
      // of them.
      ASSERT_EQ(screen.Rows()[static_cast<size_t>(y)][static_cast<size_t>(x)], inside ? 'R' : '.')
          << "at " << x << ", " << y;
    }
}

// A screen drawn with a lazy clear looks exactly as one cleared at once.
struct ClearCase {
  const char* name;
  std::function<void(Canvas&, const Picture&)> draw;
  Rows expected;
};

void PrintTo(const ClearCase& clearCase, std::ostream* out) { *out << clearCase.name; }

// All rows draw the same picture, RG over _W. K marks what only the clear reached, so a dot in the
// result would be a pixel that the clear missed. The opaque rows show M for the _ pixel and the
// transparent one shows K, the clear beneath it.
const ClearCase ClearCases[] = {
    {"NothingDrawn", [](Canvas&, const Picture&) {}, {"KKKKKK", "KKKKKK", "KKKKKK", "KKKKKK"}},
    {"OpaqueCoveringPart", At(2, 1, false), {"KKKKKK", "KKRGKK", "KKMWKK", "KKKKKK"}},
    {"TransparentOverTheClear", At(2, 1, true), {"KKKKKK", "KKRGKK", "KKKWKK", "KKKKKK"}},
    {"OffScreenOnly", At(9, 9, false), {"KKKKKK", "KKKKKK", "KKKKKK", "KKKKKK"}},
    {"OpaqueStretchedOverAll", Stretched(0, 0, 6, 4, false),
     {"RRRGGG", "RRRGGG", "MMMWWW", "MMMWWW"}},
    {"OpaqueClippedAtCorner", At(-1, -1, false), {"WKKKKK", "KKKKKK", "KKKKKK", "KKKKKK"}},
    {"TurnedOpaque", Scaled(2, 2, 1.0, Quarter, false, false),
     {"KKKKKK", "KMRKKK", "KWGKKK", "KKKKKK"}},
};

class CanvasClear : public ::testing::TestWithParam<ClearCase> {};

TEST_P(CanvasClear, ShowsTheSameAsAnEagerClear) {
  Screen screen(6, 4);
  const Picture picture = MakePicture({"RG", "_W"});
  screen.canvas.Clear();
  GetParam().draw(screen.canvas, picture);
  // Needed before reading the pixels: in the NothingDrawn row no draw follows the clear, so this
  // is the last call that can carry it out.
  screen.canvas.Finish();
  EXPECT_EQ(screen.Rows(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CanvasClear, ::testing::ValuesIn(ClearCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first draw covers two pixels of the top row, and the second falls elsewhere with a pixel
// left out. The clear must neither be lost after the first draw nor run again and wipe out RG.
TEST(CanvasClear, SecondDrawLandsOnTheClearedScreen) {
  Screen screen(6, 4);
  screen.canvas.Clear();
  screen.canvas.Draw(MakePicture({"RG"}), 0, 0, false);
  screen.canvas.Draw(MakePicture({"_W"}), 4, 3, true);
  screen.canvas.Finish();
  EXPECT_EQ(screen.Rows(), (Rows{"RGKKKK", "KKKKKK", "KKKKKK", "KKKKKW"}));
}

// A frame shown where the top byte is alpha (the browser's canvas) is drawn opaque: every kind
// of draw puts down the same colours, and every pixel's top byte is 0xFF; the clear is opaque
// black. Without it the top byte is left as the draws make it (0 where cleared or blended).
class CanvasOpaque : public ::testing::TestWithParam<DrawCase> {};

TEST_P(CanvasOpaque, SameColoursEveryPixelOpaque) {
  const DrawCase& drawCase = GetParam();
  Screen screen(6, 4);
  // Most rows draw on part of the screen only and nothing clears it here, so the untouched pixels
  // must start with a top byte of 0xFF to pass the check at the end.
  for (uint32_t& pixel : screen.pixels) pixel |= 0xFF000000;
  // The target is pixels, width, height and pitch; the last argument asks for opaque drawing.
  screen.canvas.SetTarget({screen.pixels.data(), 6, 4, 6}, true);
  drawCase.draw(screen.canvas, MakePicture(drawCase.picture, drawCase.alpha));
  EXPECT_EQ(screen.Rows(), drawCase.expected);
  for (const uint32_t pixel : screen.pixels) EXPECT_EQ(pixel >> 24, 0xFFu) << std::hex << pixel;
}

INSTANTIATE_TEST_SUITE_P(Table, CanvasOpaque, ::testing::ValuesIn(DrawCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasOpaque, ClearsToOpaqueBlack) {
  for (const bool opaque : {false, true}) {
    Screen screen(6, 4);
    screen.canvas.SetTarget({screen.pixels.data(), 6, 4, 6}, opaque);
    screen.canvas.Clear();
    screen.canvas.Draw(MakePicture({"hR"}), 1, 1, true);  // half red blended over the clear
    screen.canvas.Finish();
    EXPECT_EQ(screen.pixels[0], opaque ? 0xFF000000u : 0u);
    // Pixel 7 is column 1 of row 1 (1 * 6 + 1), where the half red lands. It takes the blending
    // path, which has to set the top byte separately from the clear.
    EXPECT_EQ(screen.pixels[7] >> 24, opaque ? 0xFFu : 0u) << std::hex << screen.pixels[7];
  }
}

// The draws start at 0, 0, so that clipping against a real screen would not be what stops them.
TEST(CanvasTarget, WithoutOneDrawsNothingAndDoesNotCrash) {
  Canvas canvas;
  const Picture picture = MakePicture({"RG"});
  canvas.Clear();
  canvas.Draw(picture, 0, 0, true);
  canvas.DrawStretched(picture, 0, 0, 10, 10, false);
  canvas.DrawScaled(picture, 0, 0, 2.0, 1.0, true, true);
  canvas.Finish();
  EXPECT_EQ(canvas.GetTarget().pixels, nullptr);
}

// The target is 3 wide with a pitch of 8, counted in pixels, so columns 3 to 7 of each row are
// padding.
TEST(CanvasTarget, HonoursAPitchWiderThanTheRow) {
  // Window surfaces may pad their rows; the padding is never written.
  std::vector<uint32_t> pixels(8 * 2, 0x123456);
  Canvas canvas;
  canvas.SetTarget({pixels.data(), 3, 2, 8});
  canvas.Clear();
  // Reaches past every edge, so a fill or clear that used the pitch as the width would overwrite
  // the padding's 0x123456.
  canvas.DrawStretched(MakePicture({"R"}), -5, -5, 50, 50, true);
  canvas.Finish();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(pixels[static_cast<size_t>(y * 8 + x)] & 0xFFFFFF, x < 3 ? 0xFF0000u : 0x123456u)
          << x << ", " << y;
}

}  // namespace
}  // namespace tessarun::pixels::testing
