// Reading pixel art: frames become pictures through their palettes, and drawing mistakes are
// refused with the line they are on.
#include <gtest/gtest.h>

#include "pixel_art.h"

namespace {

// Numbers the lines from 1, as the "art.txt:5" style of message expects.
SourceFile Text(std::initializer_list<const char*> lines) {
  SourceFile file{"art.txt", {}};
  int n = 0;
  for (const char* line : lines) file.lines.push_back({++n, line});
  return file;
}

// Palette q redefines only R and takes the rest from p. The green line also carries a trailing
// remark, which must not become part of the colour.
PixelArt TwoByTwo() {
  PixelArt art;
  art.Load(Text({"palette p", "  .  transparent", "  R  ff0000", "  G  00ff00   # green", "end",
                 "palette q from p", "  R  0000ff", "end",
                 "frame f 2x2 palette p", "R.", "GR", "end"}));
  return art;
}

TEST(PixelArt, FramesTakeTheirColoursFromThePalette) {
  const Image image = TwoByTwo().Render("f");
  // At takes the column first, then the row: (0, 1) is the G that starts the second row "GR".
  EXPECT_EQ(image.At(0, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(image.At(1, 0), Transparent);
  EXPECT_EQ(image.At(0, 1), (Rgba{0, 255, 0, 255}));
}

TEST(PixelArt, AnotherPaletteChangesOnlyItsOwnColours) {
  // "f/q" draws frame f with palette q: R turns blue, while G still comes from p.
  const Image image = TwoByTwo().Render("f/q");
  EXPECT_EQ(image.At(0, 0), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(image.At(0, 1), (Rgba{0, 255, 0, 255}));
}

TEST(PixelArt, SheetsLayFramesSideBySideAndScaleThem) {
  const PixelArt art = TwoByTwo();
  const auto sheets = art.LoadSheets(Text({"img/x.png  3  f f/q"}));
  ASSERT_EQ(sheets.size(), 1u);
  const Image sheet = art.RenderSheet(sheets[0]);
  // Two frames of 2 pixels at scale 3 give 2 * 2 * 3 = 12 across and 2 * 3 = 6 down.
  EXPECT_EQ(sheet.width(), 12);
  EXPECT_EQ(sheet.height(), 6);
  // Each drawn pixel covers a 3 x 3 block. (2, 2) is the far corner of the first frame's R; the
  // second frame starts at x 6, so x 8 is the last column of its R; x 4 falls in the "." block, 3
  // to 5.
  EXPECT_EQ(sheet.At(2, 2), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(sheet.At(8, 2), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(sheet.At(4, 0), Transparent);
}

TEST(PixelArt, DrawingMistakesAreRefusedWithTheirLine) {
  struct Case {
    std::vector<const char*> lines;
    const char* message;
  };
  // A bad row is reported at its own line, but a missing row at the line that opens the frame (4).
  // The last two cases check the words alone.
  const Case cases[] = {
      {{"palette p", "  R ff0000", "end", "frame f 2x2 palette p", "RRR", "RR", "end"}, "art.txt:5: row of 3 characters"},
      {{"palette p", "  R ff0000", "end", "frame f 2x2 palette p", "RR", "RX", "end"}, "art.txt:6: 'X' is not in palette p"},
      {{"palette p", "  R ff0000", "end", "frame f 2x2 palette p", "RR", "end"}, "art.txt:4: frame has 1 rows, not 2"},
      {{"palette p", "  R red", "end"}, "art.txt:2: 'red' is not a colour"},
      {{"frame f 2x2 palette nowhere", "RR", "RR", "end"}, "no palette 'nowhere'"},
      {{"palette p", "  R ff0000", "end", "frame f 2x2 palette p", "RR", "RR"}, "frame without 'end'"},
  };
  for (const Case& c : cases) {
    SourceFile file{"art.txt", {}};
    int n = 0;
    for (const char* line : c.lines) file.lines.push_back({++n, line});
    // A new PixelArt for each case, so that no palette or frame carries over from the one before.
    PixelArt art;
    try {
      art.Load(file);
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const SourceError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
