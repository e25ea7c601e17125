// The pictures a player reads: the end screens leave the place where the game writes its line
// of text empty and carry the English hint beneath it; the title shows the controls; the icon
// is the same art at every installed size, its pixels repeated whole.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bitmap_font.h"
#include "ico_file.h"
#include "icon.h"
#include "pixel_art.h"
#include "screens.h"

namespace {

const std::string Sources = TESSARUN_ASSETS_DIR;

PixelArt ShippedArt() {
  PixelArt art;
  for (const char* name : {"hero", "enemy", "shot", "tiles", "marks", "icon"})
    art.Load(ReadSourceFile(Sources + "/art/" + name + ".txt"));
  return art;
}

// The colours found in a rectangle of a picture.
std::set<uint32_t> Colours(const Image& image, int x, int y, int w, int h) {
  std::set<uint32_t> colours;
  for (int py = y; py < y + h; ++py)
    for (int px = x; px < x + w; ++px) {
      const Rgba c = image.At(px, py);
      colours.insert(uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a);
    }
  return colours;
}

TEST(EndScreens, TheGamesLineFallsOnPlainPaperWithTheEnglishHintBelow) {
  const PixelArt art = ShippedArt();
  const BitmapFont font(ReadSourceFile(Sources + "/art/font.txt"));
  for (const Image& screen : {MakeWinScreen(font, art), MakeLoseScreen(font, art)}) {
    // The game writes 12 characters of 30 pixels at (800, 1000); a margin of 8 pixels around.
    EXPECT_EQ(Colours(screen, 792, 992, 12 * 30 + 16, 30 + 16).size(), 1u);
    // The hint: dark letters on the same paper, in the band below, centred.
    const auto hint = Colours(screen, 0, SpaceHintTop, 1920, 28);
    EXPECT_GE(hint.size(), 2u);
    EXPECT_TRUE(hint.count(*Colours(screen, 800, 1000, 1, 1).begin()));
    EXPECT_EQ(Colours(screen, 0, SpaceHintTop, 600, 28).size(), 1u) << "not centred";
  }
}

TEST(TitleScreen, ControlsLieOnTheDarkBandAtTheBottom) {
  const PixelArt art = ShippedArt();
  const BitmapFont font(ReadSourceFile(Sources + "/art/font.txt"));
  const Image title = MakeTitleScreen(font, art);
  // Lines of light letters on the band, outlined in the band's own colour: two colours.
  for (int line = 0; line < ControlsLineCount; ++line) {
    const int top = ControlsFirstLine + line * ControlsLineStep;
    EXPECT_EQ(Colours(title, 0, top, 1920, 28).size(), 2u) << top;
    // Below each, clear of its outline, the band alone.
    EXPECT_EQ(Colours(title, 0, top + 28 + 2, 1920, ControlsLineStep - 28 - 4).size(), 1u) << top;
  }
  ASSERT_LE(ControlsFirstLine + ControlsLineCount * ControlsLineStep, ScreenHeight);
  // Above the first, the band alone, with nothing of the picture above spilling onto it.
  EXPECT_EQ(Colours(title, 0, ControlsBandTop + 2, 1920, ControlsFirstLine - ControlsBandTop - 4).size(),
            1u);
}

// Whether the title's small print shows `words` somewhere on the band: the letters' light fill
// exactly where the font has ink, glyph pixel by glyph pixel (4 x 4 screen pixels each), and
// something else in the blanks of the glyphs and between them.
bool BandShows(const Image& title, const BitmapFont& font, const std::string& words) {
  constexpr Rgba fill{0xff, 0xf0, 0xd8, 0xff};
  const auto ink = font.Ink(words);
  const int glyphPixel = 4, width = font.InkWidth(words);
  for (int y = ControlsBandTop; y + BitmapFont::GlyphHeight * glyphPixel <= ScreenHeight; ++y)
    for (int x = 0; x + width * glyphPixel <= ScreenWidth; ++x) {
      bool same = true;
      for (int row = 0; row < BitmapFont::GlyphHeight && same; ++row)
        for (int column = 0; column < width && same; ++column) {
          const Rgba shown = title.At(x + column * glyphPixel + 1, y + row * glyphPixel + 1);
          same = (shown == fill) == static_cast<bool>(ink[row][column]);
        }
      if (same) return true;
    }
  return false;
}

// Escape only leaves a game, and on the title does nothing: fullscreen, with no close button to
// be seen, a player must read there how to quit.
TEST(TitleScreen, SaysWhatEscapeDoesAndHowToQuitFromTheTitle) {
  const PixelArt art = ShippedArt();
  const BitmapFont font(ReadSourceFile(Sources + "/art/font.txt"));
  const Image title = MakeTitleScreen(font, art);
  for (const char* words : {"ESC LEAVE A GAME", "BACK LEAVE A GAME", "TO QUIT, HOLD ESC OR BACK.",
                            "ON THE TITLE: ALT+F4 OR THE CLOSE BUTTON"})
    EXPECT_TRUE(BandShows(title, font, words)) << words;
  // The search itself finds nothing that is not there.
  EXPECT_FALSE(BandShows(title, font, "ESC QUITS"));
}

TEST(Icon, EverySizeIsTheSameArtInWholePixels) {
  const PixelArt art = ShippedArt();
  const Image frame = art.Render("icon");
  ASSERT_EQ(frame.width(), 16);
  std::vector<int> sizes(IconSizes.begin(), IconSizes.end());
  sizes.insert(sizes.end(), WebIconSizes.begin(), WebIconSizes.end());
  for (int size : sizes) {
    const Image icon = MakeIcon(art, size);
    ASSERT_EQ(icon.width(), size);
    ASSERT_EQ(icon.height(), size);
    const int scale = size / 16;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        ASSERT_EQ(icon.At(x, y), frame.At(x / scale, y / scale)) << size << " at " << x << "," << y;
  }
  EXPECT_EQ(MakeIcon(art, WindowIconSize).width(), 64);
  EXPECT_THROW(MakeIcon(art, 40), std::runtime_error);
}

// The start of a PNG file of width x height, enough for the icon file's directory.
std::string PngHead(uint32_t width, uint32_t height, const std::string& rest = "rest") {
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0d", 4) + "IHDR";
  for (uint32_t value : {width, height})
    for (int shift : {24, 16, 8, 0}) png += static_cast<char>((value >> shift) & 0xFF);
  return png + rest;
}

uint32_t Little(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

TEST(IconFile, HoldsEachPngWholeAfterADirectoryOfTheirSizes) {
  const std::vector<std::string> pngs = {PngHead(16, 16, "a"), PngHead(256, 256, "bb")};
  const std::string ico = IcoFile(pngs);
  EXPECT_EQ(Little(ico, 0, 2), 0u);  // reserved
  EXPECT_EQ(Little(ico, 2, 2), 1u);  // an icon
  EXPECT_EQ(Little(ico, 4, 2), 2u);  // two pictures
  size_t offset = 6 + 2 * 16;
  for (size_t i = 0; i < pngs.size(); ++i) {
    const size_t entry = 6 + i * 16;
    const uint32_t side = i == 0 ? 16 : 0;  // 256 is written as 0
    EXPECT_EQ(Little(ico, entry, 1), side) << i;
    EXPECT_EQ(Little(ico, entry + 1, 1), side) << i;
    EXPECT_EQ(Little(ico, entry + 6, 2), 32u) << i;
    EXPECT_EQ(Little(ico, entry + 8, 4), pngs[i].size()) << i;
    EXPECT_EQ(Little(ico, entry + 12, 4), offset) << i;
    EXPECT_EQ(ico.substr(offset, pngs[i].size()), pngs[i]) << i;
    offset += pngs[i].size();
  }
  EXPECT_EQ(ico.size(), offset);
}

TEST(IconFile, RefusesWhatIsNoPngOrTooLarge) {
  EXPECT_THROW(IcoFile({"GIF89a, not a PNG at all......"}), std::runtime_error);
  EXPECT_THROW(IcoFile({PngHead(257, 257)}), std::runtime_error);
  EXPECT_THROW(IcoFile({PngHead(0, 16)}), std::runtime_error);
}

}  // namespace
