// Pictures: their runs, frames cut from sheets, black keyed out of images without alpha, and
// the handles that name them.
#include "platform/pixels/picture.h"

#include <gtest/gtest.h>

#include "pixels.h"

namespace tessarun::pixels {
// For comparing lists of runs in the tests below.
bool operator==(const Run& a, const Run& b) {
  // The operator stands in Run's own namespace so that the vector comparison behind EXPECT_EQ,
  // made inside the standard library, finds it by argument-dependent lookup.
  return a.x == b.x && a.length == b.length && a.blend == b.blend;
}
}  // namespace tessarun::pixels

namespace tessarun::pixels::testing {
namespace {

// One row of letters and what a picture must make of it: each run is {first column, length,
// blend}, and opaque is the expected answer of Opaque().
struct RunsCase {
  const char* name;
  std::string row;
  std::vector<Run> runs;
  bool opaque;
};

void PrintTo(const RunsCase& runsCase, std::ostream* out) { *out << runsCase.name; }

// A run ends where the kind of pixel changes, and zero-alpha pixels belong to no run. In "RhR_R_"
// the half-alpha h at column 1 gets a blending run between two plain ones, column 3 is skipped,
// and the last R starts a run at 4. In "KK__" the black pixels form a plain run, yet the clear
// ones keep the picture from being opaque.
const RunsCase RunsCases[] = {
    {"AllOpaque", "RGBW", {{0, 4, false}}, true},
    {"AllTransparent", "____", {}, false},
    {"Mixed", "RhR_R_", {{0, 1, false}, {1, 1, true}, {2, 1, false}, {4, 1, false}}, false},
    {"BlendRunWhole", "_hhh_", {{1, 3, true}}, false},
    {"OpaqueBlackIsOpaque", "KK__", {{0, 2, false}}, false},
};

class PictureRuns : public ::testing::TestWithParam<RunsCase> {};

TEST_P(PictureRuns, SplitTheRowByWhatADrawDoesWithIt) {
  const Picture picture = MakePicture({GetParam().row});
  const std::vector<pixels::Run> runs(picture.RunsBegin(0), picture.RunsEnd(0));
  EXPECT_EQ(runs, GetParam().runs);
  EXPECT_EQ(picture.Opaque(), GetParam().opaque);
}

INSTANTIATE_TEST_SUITE_P(Table, PictureRuns, ::testing::ValuesIn(RunsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each row has its own list, with x counted from the left of that row: the second row's run starts
// at 1, not at 3 as it would if columns ran on through the pixels.
TEST(PictureRuns, AreKeptPerRow) {
  const Picture picture = MakePicture({"R_", "_R"});
  ASSERT_EQ(picture.RunsEnd(0) - picture.RunsBegin(0), 1);
  ASSERT_EQ(picture.RunsEnd(1) - picture.RunsBegin(1), 1);
  EXPECT_EQ(picture.RunsBegin(0)->x, 0);
  EXPECT_EQ(picture.RunsBegin(1)->x, 1);
}

TEST(KeyOutBlack, MakesBlackTransparentAndTheRestOpaque) {
  // The second and third values are one step away from black, so they keep their colour and gain
  // full alpha. The 0x7F of the last does not save it: black is judged without the alpha byte.
  Pixels pixels = {0x000000, 0x010000, 0x000001, 0xFFFFFF, 0x7F000000};
  KeyOutBlack(pixels);
  EXPECT_EQ(pixels, (Pixels{0, 0xFF010000, 0xFF000001, 0xFFFFFFFF, 0}));
}

// A 6 x 4 sheet of 3 x 2 frames, each frame's top-left pixel a colour of its own.
Sheet NumberedSheet() {
  auto pixels = std::make_shared<Pixels>(6 * 4, 0xFF000000);
  for (int frame = 0; frame < 4; ++frame) {
    // Frame 3 has left 3 and top 2, so its mark goes to index 2 * 6 + 3 = 15 with the colour
    // 0xFF000004.
    const int left = (frame % 2) * 3, top = (frame / 2) * 2;
    (*pixels)[static_cast<size_t>(top * 6 + left)] = 0xFF000000 | static_cast<uint32_t>(frame + 1);
  }
  return {pixels, 6, 4};
}

TEST(CutFrames, GoesLeftToRightThenTopToBottom) {
  const std::vector<Picture> frames = CutFrames(NumberedSheet(), 4, 2, 2, 3, 2);
  ASSERT_EQ(frames.size(), 4u);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].Width(), 3);
    EXPECT_EQ(frames[i].Height(), 2);
    EXPECT_EQ(frames[i].Pixel(0, 0) & 0xFFFFFF, i + 1) << "frame " << i;
  }
}

struct CutCase {
  const char* name;
  int count, across, down, frameWidth, frameHeight;
  size_t frames;
};

void PrintTo(const CutCase& cutCase, std::ostream* out) { *out << cutCase.name; }

// A count above the grid is cut down to it (9 becomes 2 * 2 = 4), but a grid larger than the 6 x 4
// sheet yields nothing: 3 frames of 3 columns would need 9. The last case multiplies 2^30 by 2^30,
// which does not fit in 32 bits and must not wrap round to a width that seems to fit.
const CutCase CutCases[] = {
    {"Exact", 4, 2, 2, 3, 2, 4},
    {"FewerThanTheSheetHolds", 3, 2, 2, 3, 2, 3},
    {"MoreThanAcrossTimesDown", 9, 2, 2, 3, 2, 4},
    {"SmallerFramesLeaveTheRest", 2, 2, 1, 2, 2, 2},
    {"TooWide", 4, 3, 1, 3, 2, 0},
    {"TooHigh", 2, 1, 3, 3, 2, 0},
    {"FramesTooLarge", 1, 1, 1, 7, 2, 0},
    {"ZeroCount", 0, 2, 2, 3, 2, 0},
    {"NegativeCount", -1, 2, 2, 3, 2, 0},
    {"ZeroAcross", 4, 0, 2, 3, 2, 0},
    {"ZeroSize", 4, 2, 2, 0, 2, 0},
    {"NegativeSize", 4, 2, 2, 3, -2, 0},
    {"OverflowingProduct", 1, 1 << 30, 1, 1 << 30, 1, 0},
};

class CutFramesTable : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutFramesTable, GivesTheFramesThatFit) {
  const CutCase& c = GetParam();
  EXPECT_EQ(CutFrames(NumberedSheet(), c.count, c.across, c.down, c.frameWidth, c.frameHeight)
                .size(),
            c.frames);
}

INSTANTIATE_TEST_SUITE_P(Table, CutFramesTable, ::testing::ValuesIn(CutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CutFrames, FramesShareTheSheetAndSeeOnlyTheirOwnPixels) {
  // The right frame of a 4 x 1 sheet "R_ _G": its runs start at its own column 1.
  const Picture sheetPicture = MakePicture({"R__G"});
  Sheet sheet{std::make_shared<Pixels>(sheetPicture.Row(0), sheetPicture.Row(0) + 4),
              4, 1};
  const std::vector<Picture> frames = CutFrames(sheet, 2, 2, 1, 2, 1);
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_EQ(frames[1].RunsEnd(0) - frames[1].RunsBegin(0), 1);
  EXPECT_EQ(frames[1].RunsBegin(0)->x, 1);
  EXPECT_EQ(frames[0].RunsBegin(0)->x, 0);
  EXPECT_EQ(frames[0].RunsBegin(0)->length, 1);
}

struct HalfCase {
  const char* name;
  std::vector<std::string> rows;
  std::vector<std::vector<uint32_t>> half;  // the pixels of the half-size picture, by rows
};

void PrintTo(const HalfCase& halfCase, std::ostream* out) { *out << halfCase.name; }

// Alpha is averaged over the block, and colours are weighted by alpha. For h, G and two clear
// pixels, alpha is (128 + 255) / 4, rounded to 0x60, red is 255 * 128 / 383 = 0x55 and green 255 *
// 255 / 383 = 0xAA. A block cut short by an odd edge is averaged over the pixels it has, so its
// alpha stays 0xFF. A wholly clear block gives 0, without the magenta of its letters.
const HalfCase HalfCases[] = {
    {"BlocksOfTheArtKeepTheirColours", {"RRGG", "RRGG", "BB__", "BB__"},
     {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0x00000000}}},
    {"AverageOfFourOpaque", {"RK", "WK"}, {{0xFF804040}}},
    {"TransparentPixelsLendNoColour", {"R_", "R_"}, {{0x80FF0000}}},
    {"HalfAlphaCountsByItsAlpha", {"hG", "__"}, {{0x6055AA00}}},
    {"LastOddColumnAndRowStandAlone", {"RRB", "RRB", "GGW"},
     {{0xFFFF0000, 0xFF0000FF}, {0xFF00FF00, 0xFFFFFFFF}}},
};

class HalfSizeTable : public ::testing::TestWithParam<HalfCase> {};

TEST_P(HalfSizeTable, AveragesEachBlockOfTwoByTwo) {
  const Picture half = HalfSize(MakePicture(GetParam().rows));
  ASSERT_EQ(half.Height(), static_cast<int>(GetParam().half.size()));
  ASSERT_EQ(half.Width(), static_cast<int>(GetParam().half[0].size()));
  for (int y = 0; y < half.Height(); ++y)
    for (int x = 0; x < half.Width(); ++x)
      EXPECT_EQ(half.Pixel(x, y), GetParam().half[y][x]) << "at " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Table, HalfSizeTable, ::testing::ValuesIn(HalfCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HalfSize, OfAFrameCutFromASheetSeesOnlyThatFrame) {
  // Two 2 x 2 frames side by side; the right one's half is its own green, and its runs say
  // it is opaque, so a transparent draw of it is a copy.
  const Picture sheetPicture = MakePicture({"RRGG", "RRGG"});
  // Row(0) + 8 runs on into the second row, which works because MakePicture stores its rows one
  // after another without a gap.
  Sheet sheet{std::make_shared<Pixels>(sheetPicture.Row(0), sheetPicture.Row(0) + 8), 4, 2};
  const std::vector<Picture> frames = CutFrames(sheet, 2, 2, 1, 2, 2);
  ASSERT_EQ(frames.size(), 2u);
  const Picture half = HalfSize(frames[1]);
  ASSERT_EQ(half.Width(), 1);
  EXPECT_EQ(half.Pixel(0, 0), 0xFF00FF00u);
  EXPECT_TRUE(half.Opaque());
}

TEST(PictureTable, NamesPicturesFromOneAndNothingElse) {
  PictureTable table;
  EXPECT_EQ(table.Find(1), nullptr);
  const int first = table.Add(MakePicture({"R"}));
  const int second = table.Add(MakePicture({"RG"}));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  ASSERT_NE(table.Find(second), nullptr);
  EXPECT_EQ(table.Find(second)->Width(), 2);
  // Handle 3 would be the next one given out, so it tests the upper bound right at its edge.
  for (int invalid : {0, -1, 3, INT32_MIN, INT32_MAX}) EXPECT_EQ(table.Find(invalid), nullptr);
}

TEST(PictureTable, APendingPictureIsFoundOnceMade) {
  PictureTable table;
  std::promise<std::shared_ptr<const Picture>> made;
  const int handle = table.AddPending(made.get_future().share());
  EXPECT_EQ(handle, 1);
  // The promise is kept before the first Find, so this single-threaded test does not depend on
  // what Find does with an unfinished picture.
  made.set_value(std::make_shared<const Picture>(MakePicture({"RGB"})));
  ASSERT_NE(table.Find(handle), nullptr);
  EXPECT_EQ(table.Find(handle)->Width(), 3);
}

TEST(PictureTable, APictureThatCouldNotBeMadeFindsNothing) {
  PictureTable table;
  std::promise<std::shared_ptr<const Picture>> failed;
  const int handle = table.AddPending(failed.get_future().share());
  failed.set_value(nullptr);
  EXPECT_EQ(table.Find(handle), nullptr);
  // The failed picture still occupies handle 1, so the next one gets 2.
  EXPECT_EQ(table.Add(MakePicture({"R"})), 2);
}

}  // namespace
}  // namespace tessarun::pixels::testing
