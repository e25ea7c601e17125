// Reading PNG files with our own reader gives exactly the pixels that SDL_image gives, for every
// kind of PNG (palettes, grey levels, 16-bit samples, transparent colours, interlacing, a gamma
// chunk) and for the game's own pictures; files that are not PNG or are damaged are refused.
// One kind SDL_image gets wrong (a grey picture with a transparent grey level: it gives those
// pixels opaque, in a colour that is not in the file); that one ours must simply get right.
#include "platform/pixels/png_file.h"
#include "platform/pixels/png_size.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tessarun::pixels {
namespace {

namespace fs = std::filesystem;

// One way of encoding a PNG, as WritePng takes it. The defaults let a table row name just what
// sets it apart from a plain file.
struct Kind {
  const char* name;
  int colourType;
  int bitDepth;
  bool transparentColour = false;  // a tRNS chunk
  bool interlaced = false;
  double gamma = 0;  // a gAMA chunk when not 0
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

// The first entry is also the file that the damage and size tests write through Kinds[0], so it
// should stay a plain one.
const Kind Kinds[] = {
    {"Rgba8", PNG_COLOR_TYPE_RGBA, 8},
    {"Rgba16", PNG_COLOR_TYPE_RGBA, 16},
    {"Rgb8", PNG_COLOR_TYPE_RGB, 8},
    {"Rgb16", PNG_COLOR_TYPE_RGB, 16},
    {"Rgb8TransparentColour", PNG_COLOR_TYPE_RGB, 8, true},
    {"Grey1", PNG_COLOR_TYPE_GRAY, 1},
    {"Grey4", PNG_COLOR_TYPE_GRAY, 4},
    {"Grey8", PNG_COLOR_TYPE_GRAY, 8},
    {"Grey16", PNG_COLOR_TYPE_GRAY, 16},
    {"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
    {"Palette1", PNG_COLOR_TYPE_PALETTE, 1},
    {"Palette4", PNG_COLOR_TYPE_PALETTE, 4},
    {"Palette8", PNG_COLOR_TYPE_PALETTE, 8},
    {"Palette8OneTransparentEntry", PNG_COLOR_TYPE_PALETTE, 8, true},
    {"Rgba8Interlaced", PNG_COLOR_TYPE_RGBA, 8, false, true},
    {"Rgb8Gamma", PNG_COLOR_TYPE_RGB, 8, false, false, 0.5},
};

// A deterministic picture of 37 x 23 (odd sizes, so that packed rows end mid-byte) of the kind.
void WritePng(const std::string& path, const Kind& kind) {
  constexpr int Width = 37, Height = 23;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // A fatal assertion returns from this helper alone; the calling test goes on and then fails on
  // the file it cannot read.
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, Width, Height, kind.bitDepth, kind.colourType,
               kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A palette gets as many entries as the bit depth can index: 2, 16 or 256. For other colour
  // types this is 0, which also serves below as the test for having no palette.
  const int entries = kind.colourType == PNG_COLOR_TYPE_PALETTE ? 1 << kind.bitDepth : 0;
  if (entries) {
    std::vector<png_color> palette;
    // The casts wrap each component to a byte: entry 7 becomes 259 - 256 = 3, 255 - 77 = 178 and
    // 637 - 512 = 125.
    for (int i = 0; i < entries; ++i)
      palette.push_back({static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11),
                         static_cast<png_byte>(i * 91)});
    png_set_PLTE(png, info, palette.data(), entries);
  }
  if (kind.transparentColour) {
    if (entries) {
      png_byte alpha[1] = {0};  // entry 0 transparent, the others opaque
      png_set_tRNS(png, info, alpha, 1, nullptr);
    } else {
      png_color_16 colour{};
      // Without a palette, tRNS names one colour, and a pixel is transparent when its samples all
      // equal it. Setting the grey field as well lets the same code serve grey pictures.
      colour.red = colour.green = colour.blue = colour.gray = 0x40;
      png_set_tRNS(png, info, nullptr, 0, &colour);
    }
  }
  if (kind.gamma > 0) png_set_gAMA(png, info, kind.gamma);
  // This writes the chunks that come before the image data, so the palette, transparency and gamma
  // must be set by now.
  png_write_info(png, info);

  const int channels = png_get_channels(png, info);
  const int bitsPerPixel = channels * kind.bitDepth;
  // The size is rounded up to whole bytes: 37 pixels of 4 bits are 148 bits, hence 19 bytes. The
  // rows start zeroed because packed samples are ORed into them.
  std::vector<std::vector<png_byte>> rows(Height,
                                          std::vector<png_byte>((Width * bitsPerPixel + 7) / 8));
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      for (int channel = 0; channel < channels; ++channel) {
        // The remainder keeps the sample within its bit depth: at x 1, y 2, channel 0 the sum is
        // 29 + 106 + 2 = 137, which stays 137 in 8 bits and becomes 9 in 4.
        const int sample = (x * 29 + y * 53 + channel * 71 + x * y) % (1 << kind.bitDepth);
        // Some pixels hit the transparent colour exactly.
        const int value = kind.transparentColour && (x + y) % 5 == 0
                              ? (entries ? 0 : 0x40)
                              : sample;
        // Counted in bits from the left of the row. With 4-bit grey, x 2 gives bit 8 and a shift
        // of 4, the high half of byte 1; x 3 gives bit 12 and a shift of 0, the low half.
        const int bit = (x * channels + channel) * kind.bitDepth;
        std::vector<png_byte>& row = rows[static_cast<size_t>(y)];
        // PNG stores 16-bit samples with the high byte first.
        if (kind.bitDepth == 16) {
          row[static_cast<size_t>(bit / 8)] = static_cast<png_byte>(value >> 8);
          row[static_cast<size_t>(bit / 8 + 1)] = static_cast<png_byte>(value);
        } else {
          row[static_cast<size_t>(bit / 8)] |=
              static_cast<png_byte>(value << (8 - kind.bitDepth - bit % 8));
        }
      }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  // Given whole rows, libpng makes the interlacing passes itself, so both layouts are written the
  // same way.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the file, which the tests open again by its path.
  std::fclose(file);
}

// What SDL_image makes of the file, in our layout.
struct SdlPicture {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  bool hasAlpha = false;
};

SdlPicture ReadWithSdlImage(const std::string& path) {
  SdlPicture picture;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  // A failed load leaves the width at 0, which ExpectSameAsSdlImage takes as its sign of failure.
  if (!loaded) return picture;
  // This must be asked of the surface as loaded, since the ARGB8888 copy made next has an alpha
  // mask whatever the file held. A colour key counts as alpha too.
  picture.hasAlpha = loaded->format->Amask != 0 || SDL_HasColorKey(loaded);
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  picture.width = argb->w;
  picture.height = argb->h;
  // The pitch is in bytes and may include padding, so rows are copied one at a time into a list
  // without gaps.
  for (int y = 0; y < argb->h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
    picture.pixels.insert(picture.pixels.end(), row, row + argb->w);
  }
  SDL_FreeSurface(argb);
  SDL_FreeSurface(loaded);
  return picture;
}

void ExpectSameAsSdlImage(const std::string& path) {
  const SdlPicture expected = ReadWithSdlImage(path);
  ASSERT_GT(expected.width, 0) << "SDL_image cannot read " << path;
  const std::unique_ptr<PngPicture> read = ReadPng(path.c_str());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->width, expected.width);
  EXPECT_EQ(read->height, expected.height);
  EXPECT_EQ(read->hasAlpha, expected.hasAlpha);
  // The sizes must agree before the loop indexes both lists. The loop then stops at the first
  // pixel that differs and turns its index into column and row.
  ASSERT_EQ(read->pixels->size(), expected.pixels.size());
  for (size_t i = 0; i < expected.pixels.size(); ++i)
    ASSERT_EQ((*read->pixels)[i], expected.pixels[i])
        << "pixel " << i % static_cast<size_t>(expected.width) << ", "
        << i / static_cast<size_t>(expected.width);
}

class Folder {
 public:
  Folder() {
    // mkdtemp replaces the X's in place, so the name has to be a writable array and not a pointer
    // to a literal.
    char name[] = "/tmp/tessarun-png-XXXXXX";
    path_ = mkdtemp(name);
  }
  // This also runs when a fatal assertion leaves the test early, so the files are removed then
  // too.
  ~Folder() { fs::remove_all(path_); }
  std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

class PngKinds : public ::testing::TestWithParam<Kind> {};

TEST_P(PngKinds, GiveThePixelsSdlImageGives) {
  Folder folder;
  const std::string path = folder.File("picture.png");
  WritePng(path, GetParam());
  ExpectSameAsSdlImage(path);
}

TEST(PngFile, GreyWithATransparentGreyLevel) {
  Folder folder;
  const std::string path = folder.File("grey.png");
  WritePng(path, {"Grey8TransparentColour", PNG_COLOR_TYPE_GRAY, 8, true});
  const std::unique_ptr<PngPicture> read = ReadPng(path.c_str());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->hasAlpha);
  int transparent = 0;
  for (uint32_t pixel : *read->pixels) {
    const uint32_t grey = pixel & 0xFF;
    EXPECT_EQ(pixel & 0xFFFFFF, grey * 0x010101) << std::hex << pixel;
    // Alpha must be 0 exactly where the grey is 0x40 and full everywhere else.
    EXPECT_EQ(pixel >> 24, grey == 0x40 ? 0u : 0xFFu) << std::hex << pixel;
    transparent += grey == 0x40;
  }
  // Without this check, a picture that held no pixel of the transparent grey would pass unnoticed.
  EXPECT_GT(transparent, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PngKinds, ::testing::ValuesIn(Kinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngFile, TheGamesPicturesAsSdlImageReadsThem) {
  int read = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(TESSARUN_ASSET_DIR) / "img")) {
    if (entry.path().extension() != ".png") continue;
    SCOPED_TRACE(entry.path().string());
    ExpectSameAsSdlImage(entry.path().string());
    ++read;
  }
  // The minimum keeps the test from passing without comparing anything, as it would on a folder
  // with no pictures.
  EXPECT_GE(read, 12);
}

TEST(PngFile, RefusesWhatIsNoPng) {
  Folder folder;
  EXPECT_EQ(ReadPng(folder.File("missing.png").c_str()), nullptr);
  const std::string text = folder.File("text.png");
  std::ofstream(text) << "not a picture at all";
  EXPECT_EQ(ReadPng(text.c_str()), nullptr);
  const std::string empty = folder.File("empty.png");
  // The braces matter: with parentheses the line would declare a variable called empty instead of
  // creating the file.
  std::ofstream{empty};
  EXPECT_EQ(ReadPng(empty.c_str()), nullptr);
}

TEST(PngFile, RefusesADamagedPng) {
  Folder folder;
  const std::string whole = folder.File("whole.png");
  WritePng(whole, Kinds[0]);
  std::ifstream in(whole, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  const std::string cut = folder.File("cut.png");
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  EXPECT_EQ(ReadPng(cut.c_str()), nullptr);

  // The image data's bytes spoilt, its header left sound.
  std::string spoilt = bytes;
  // The signature and header chunk fill the first 33 bytes and the end chunk the last 12, so
  // inverting every seventh byte in this range touches neither.
  for (size_t i = 60; i < spoilt.size() - 20; i += 7) spoilt[i] = static_cast<char>(~spoilt[i]);
  const std::string spoiltPath = folder.File("spoilt.png");
  std::ofstream(spoiltPath, std::ios::binary) << spoilt;
  EXPECT_EQ(ReadPng(spoiltPath.c_str()), nullptr);
}

// The size a backend answers a load with before decoding: a whole PNG's, and nothing for a file
// cut short anywhere before its end chunk, which would otherwise get a handle that draws nothing.
TEST(PngFileSize, GivesTheSizeOfAWholePngOnly) {
  Folder folder;
  const std::string whole = folder.File("whole.png");
  WritePng(whole, Kinds[0]);
  std::ifstream in(whole, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int width = 0, height = 0;
  ASSERT_TRUE(PngFileSize(whole.c_str(), width, height));
  EXPECT_EQ(width, 37);
  EXPECT_EQ(height, 23);

  const std::string cut = folder.File("cut.png");
  // The longest cut lacks just the last byte of the end chunk's checksum, and even that must be
  // refused. Each stream is a temporary, closed before PngFileSize opens the file.
  for (size_t length = 0; length < bytes.size(); ++length) {
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << bytes.substr(0, length);
    EXPECT_FALSE(PngFileSize(cut.c_str(), width, height)) << "cut to " << length << " bytes";
  }
  const std::string trailed = folder.File("trailed.png");
  std::ofstream(trailed, std::ios::binary) << bytes << "bytes after the end chunk";
  EXPECT_TRUE(PngFileSize(trailed.c_str(), width, height)) << "decoders read up to the end chunk";

  const std::string text = folder.File("text.png");
  // The text is longer than a signature and header, so its contents must be what gets it refused,
  // not its length.
  std::ofstream(text) << "not a picture at all, though longer than a header";
  EXPECT_FALSE(PngFileSize(text.c_str(), width, height));
  EXPECT_FALSE(PngFileSize(folder.File("missing.png").c_str(), width, height));
  EXPECT_FALSE(PngFileSize(nullptr, width, height));
}

TEST(PngFileSize, TheGamesPicturesAsSdlImageSizesThem) {
  int read = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(TESSARUN_ASSET_DIR) / "img")) {
    if (entry.path().extension() != ".png") continue;
    SCOPED_TRACE(entry.path().string());
    SDL_Surface* surface = IMG_Load(entry.path().c_str());
    // The surface is read below, so a picture that SDL_image cannot load ends the test here.
    ASSERT_NE(surface, nullptr);
    int width = 0, height = 0;
    EXPECT_TRUE(PngFileSize(entry.path().c_str(), width, height));
    EXPECT_EQ(width, surface->w);
    EXPECT_EQ(height, surface->h);
    SDL_FreeSurface(surface);
    ++read;
  }
  EXPECT_GE(read, 12);
}

}  // namespace
}  // namespace tessarun::pixels
