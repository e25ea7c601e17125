// The frame scaler: what lands in the window, held against a slow exact area average, for every
// kernel set this processor has and both pass orders.
#include "platform/pixels/frame_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tessarun::pixels {
namespace {

using Kernels = FrameScaler::Kernels;
using Order = FrameScaler::Order;

// A frame buffer with a pitch of its own, so that rows are not packed by accident.
struct Frame {
  Frame(int width, int height, uint32_t fill = 0, int spare = 3)
      : width(width),
        height(height),
        pitch(width + spare),
        pixels(static_cast<size_t>(pitch) * height, fill) {}
  Target AsTarget() { return {pixels.data(), width, height, pitch}; }
  uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * pitch + x]; }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * pitch + x]; }
  int width, height, pitch;
  std::vector<uint32_t> pixels;
};

Frame RandomFrame(int width, int height, uint32_t seed = 1) {
  Frame frame(width, height);
  std::mt19937 random(seed);
  for (uint32_t& pixel : frame.pixels) pixel = random();
  return frame;
}

int Channel(uint32_t pixel, int channel) {
  return static_cast<int>((pixel >> (8 * channel)) & 0xFF);
}

// The share of each source pixel that target pixel `i` covers along one axis, exactly.
struct Coverage {
  int first;
  std::vector<double> shares;
};
Coverage Cover(int source, int target, int i) {
  const double begin = static_cast<double>(i) * source / target;
  const double end = static_cast<double>(i + 1) * source / target;
  Coverage coverage{static_cast<int>(std::floor(begin)), {}};
  for (int j = coverage.first; j < end && j < source; ++j)
    coverage.shares.push_back((std::min(end, j + 1.0) - std::max(begin, static_cast<double>(j))) /
                              (end - begin));
  return coverage;
}

// The largest difference in blue, green or red (the top byte is undefined) between `scaled` and
// the exact area average of `source`, over the whole frame.
double WorstError(const Frame& source, const Frame& scaled) {
  std::vector<Coverage> across, down;
  for (int x = 0; x < scaled.width; ++x) across.push_back(Cover(source.width, scaled.width, x));
  for (int y = 0; y < scaled.height; ++y) down.push_back(Cover(source.height, scaled.height, y));
  double worst = 0;
  for (int y = 0; y < scaled.height; ++y)
    for (int x = 0; x < scaled.width; ++x) {
      const Coverage& row = down[static_cast<size_t>(y)];
      const Coverage& column = across[static_cast<size_t>(x)];
      double exact[3] = {0, 0, 0};
      for (size_t b = 0; b < row.shares.size(); ++b)
        for (size_t a = 0; a < column.shares.size(); ++a) {
          const uint32_t pixel =
              source.At(column.first + static_cast<int>(a), row.first + static_cast<int>(b));
          for (int channel = 0; channel < 3; ++channel)
            exact[channel] += row.shares[b] * column.shares[a] * Channel(pixel, channel);
        }
      for (int channel = 0; channel < 3; ++channel)
        worst = std::max(worst, std::fabs(Channel(scaled.At(x, y), channel) - exact[channel]));
    }
  return worst;
}

Frame Scaled(const Frame& source, int width, int height, Kernels kernels = Kernels::Auto,
             Order order = Order::Auto, int threads = 2) {
  Frame target(width, height, 0xDEADBEEF);
  FrameScaler scaler(kernels, order, threads);
  scaler.Prepare(source.width, source.height, width, height);
  Frame copy = source;
  scaler.Scale(copy.AsTarget(), target.AsTarget(), 0, 0);
  return target;
}

// Every kernel set, each only if this processor has it (otherwise the plain one runs twice).
std::vector<Kernels> AllKernels() {
  std::vector<Kernels> kernels{Kernels::Portable};
  for (Kernels wanted : {Kernels::Avx2, Kernels::Avx512}) {
    FrameScaler probe(wanted);
    probe.Prepare(1920, 1080, 1365, 768);
    if (probe.ChosenKernels() == wanted) kernels.push_back(wanted);
  }
  return kernels;
}

std::string Name(Kernels kernels) {
  switch (kernels) {
    case Kernels::Portable:
      return "plain C++";
    case Kernels::Avx2:
      return "AVX2";
    case Kernels::Avx512:
      return "AVX-512";
    default:
      return "auto";
  }
}

struct SizeCase {
  int sourceWidth, sourceHeight, targetWidth, targetHeight;
};

void PrintTo(const SizeCase& size, std::ostream* out) {
  *out << size.sourceWidth << "x" << size.sourceHeight << " to " << size.targetWidth << "x"
       << size.targetHeight;
}

// Small sources keep the slow reference quick; the ratios are those of real windows. And the
// real frame to a laptop screen, a small window and a 1440p display, and to thumbnails.
const SizeCase Sizes[] = {
    {64, 36, 64, 36},          // 1x
    {64, 36, 45, 25},          // about 1920 to 1365
    {64, 36, 33, 18},          // about 1920 to 1000
    {64, 36, 85, 48},          // 4/3, as 1080p to 1440p
    {64, 36, 128, 72},         // 2x, as 1080p to 4K
    {64, 36, 1365, 768},       // far larger
    {64, 36, 1000, 562},       // far larger
    {64, 36, 2560, 1440},      // far larger
    {64, 36, 3840, 2160},      // far larger
    {64, 36, 641, 359},        // odd sizes
    {64, 36, 21, 11},          // odd sizes, too small for the vector kernels
    {64, 36, 63, 37},          // one axis smaller, the other larger
    {64, 36, 1, 1},            // the whole frame into one pixel
    {67, 41, 40, 33},          // an odd source
    {1920, 1080, 1365, 768},   // the game's frame
    {1920, 1080, 1000, 562},   // the game's frame
    {1920, 1080, 2560, 1440},  // the game's frame
    {1920, 1080, 64, 36},      // shrunk thirty times, taps summed one by one
    {1920, 1080, 59, 33},      // shrunk more, sums taken whole
    {1920, 1080, 1, 1},        // the whole frame into one pixel
};

class ScaleSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ScaleSize, EveryPixelIsTheAreaAverageWithinOneLevel) {
  const SizeCase size = GetParam();
  const Frame source = RandomFrame(size.sourceWidth, size.sourceHeight);
  // The game's frame only in the order the scaler picks for it, to keep the reference quick.
  const std::vector<Order> orders =
      size.sourceWidth == 1920 ? std::vector<Order>{Order::Auto}
                               : std::vector<Order>{Order::VerticalFirst, Order::HorizontalFirst};
  for (Kernels kernels : AllKernels())
    for (Order order : orders) {
      const Frame scaled = Scaled(source, size.targetWidth, size.targetHeight, kernels, order);
      EXPECT_LE(WorstError(source, scaled), 1.0)
          << Name(kernels)
          << (order == Order::VerticalFirst     ? ", vertical first"
              : order == Order::HorizontalFirst ? ", horizontal first"
                                                : "");
    }
}

TEST_P(ScaleSize, EveryKernelSetMakesTheSamePicture) {
  const SizeCase size = GetParam();
  const Frame source = RandomFrame(size.sourceWidth, size.sourceHeight, 7);
  for (Order order : {Order::Auto, Order::VerticalFirst, Order::HorizontalFirst}) {
    const Frame plain =
        Scaled(source, size.targetWidth, size.targetHeight, Kernels::Portable, order);
    for (Kernels kernels : AllKernels()) {
      const Frame scaled = Scaled(source, size.targetWidth, size.targetHeight, kernels, order);
      for (int y = 0; y < scaled.height; ++y)
        for (int x = 0; x < scaled.width; ++x)
          ASSERT_EQ(scaled.At(x, y) & 0xFFFFFF, plain.At(x, y) & 0xFFFFFF)
              << Name(kernels) << " at " << x << "," << y;
    }
  }
}

TEST_P(ScaleSize, OneColourStaysThatColour) {
  const SizeCase size = GetParam();
  for (uint32_t colour : {0x000000u, 0xFFFFFFu, 0x3A7FC1u, 0x010203u}) {
    const Frame source(size.sourceWidth, size.sourceHeight, colour | 0xFF000000);
    for (Kernels kernels : AllKernels()) {
      const Frame scaled = Scaled(source, size.targetWidth, size.targetHeight, kernels);
      for (int y = 0; y < scaled.height; ++y)
        for (int x = 0; x < scaled.width; ++x)
          ASSERT_EQ(scaled.At(x, y) & 0xFFFFFF, colour) << Name(kernels) << " at " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaleSize, ::testing::ValuesIn(Sizes));

TEST(FrameScaler, SameSizeIsAnExactCopy) {
  const Frame source = RandomFrame(1920, 1080);
  for (Kernels kernels : AllKernels()) {
    const Frame scaled = Scaled(source, 1920, 1080, kernels);
    for (int y = 0; y < 1080; ++y)
      for (int x = 0; x < 1920; ++x)
        ASSERT_EQ(scaled.At(x, y) & 0xFFFFFF, source.At(x, y) & 0xFFFFFF) << x << "," << y;
  }
}

TEST(FrameScaler, TwiceTheSizeDoublesEveryPixel) {
  for (const SizeCase size : {SizeCase{64, 36, 128, 72}, SizeCase{1920, 1080, 3840, 2160}}) {
    const Frame source = RandomFrame(size.sourceWidth, size.sourceHeight);
    for (Kernels kernels : AllKernels()) {
      const Frame scaled = Scaled(source, size.targetWidth, size.targetHeight, kernels);
      for (int y = 0; y < size.targetHeight; ++y)
        for (int x = 0; x < size.targetWidth; ++x)
          ASSERT_EQ(scaled.At(x, y) & 0xFFFFFF, source.At(x / 2, y / 2) & 0xFFFFFF)
              << Name(kernels) << " at " << x << "," << y;
    }
  }
}

TEST(FrameScaler, OnePixelLinesStayVisibleAtLaptopSize) {
  // Black lines one pixel wide on white, 1920 x 1080 to 1365 x 768. The pattern of taps repeats
  // every 128 columns and 45 rows, so lines at every offset within those show every case.
  constexpr int Width = 1365, Height = 768;
  FrameScaler scaler;
  scaler.Prepare(1920, 1080, Width, Height);
  Frame target(Width, Height);
  for (int offset = 0; offset < 128; ++offset) {
    Frame source(1920, 1080, 0xFFFFFFFF);
    std::vector<int> columns, rows;
    for (int x = offset; x < 1920; x += 128) columns.push_back(x);
    for (int y = offset % 45; y < 1080; y += 45) rows.push_back(y);
    for (int x : columns)
      for (int y = 0; y < 1080; ++y) source.At(x, y) = 0xFF000000;
    for (int y : rows)
      for (int x = 0; x < 1920; ++x) source.At(x, y) = 0xFF000000;
    scaler.Scale(source.AsTarget(), target.AsTarget(), 0, 0);

    // A line covers one or two target columns; the darker of them is at least about a third
    // darker than white, all the way down (away from the horizontal lines).
    const int clearRow = [&] {
      for (int y = 0; y < Height; ++y) {
        const int from = y * 1080 / Height, to = ((y + 1) * 1080 + Height - 1) / Height;
        if (std::none_of(rows.begin(), rows.end(),
                         [&](int row) { return row >= from && row < to; }))
          return y;
      }
      return -1;
    }();
    ASSERT_GE(clearRow, 0);
    for (int x : columns) {
      const int left = x * Width / 1920, right = std::min(Width - 1, ((x + 1) * Width - 1) / 1920);
      int darkest = 255;
      for (int column = left; column <= right; ++column)
        darkest = std::min(darkest, Channel(target.At(column, clearRow), 1));
      EXPECT_LE(darkest, 170) << "the line at column " << x << " faded away";
    }
    const int clearColumn = [&] {
      for (int x = 0; x < Width; ++x) {
        const int from = x * 1920 / Width, to = ((x + 1) * 1920 + Width - 1) / Width;
        if (std::none_of(columns.begin(), columns.end(),
                         [&](int column) { return column >= from && column < to; }))
          return x;
      }
      return -1;
    }();
    ASSERT_GE(clearColumn, 0);
    for (int y : rows) {
      const int top = y * Height / 1080,
                bottom = std::min(Height - 1, ((y + 1) * Height - 1) / 1080);
      int darkest = 255;
      for (int row = top; row <= bottom; ++row)
        darkest = std::min(darkest, Channel(target.At(clearColumn, row), 1));
      EXPECT_LE(darkest, 170) << "the line at row " << y << " faded away";
    }
    // And white away from the lines stays white.
    EXPECT_EQ(Channel(target.At(clearColumn, clearRow), 1), 255);
  }
}

TEST(FrameScaler, DrawsOnlyItsRectangleAtItsPlace) {
  struct Placement {
    int sourceWidth, sourceHeight, x, y, width, height;
  };
  // Smaller and larger, in the middle and against the right and bottom edges, with row ends
  // that are not a whole number of vectors; and rectangles too small for the vector kernels.
  const Placement placements[] = {
      {96, 54, 37, 41, 67, 37},   {96, 54, 133, 113, 67, 37}, {96, 54, 3, 5, 177, 101},
      {96, 54, 23, 49, 177, 101}, {64, 36, 190, 140, 10, 10}, {64, 36, 0, 0, 1, 150},
  };
  for (const Placement& place : placements) {
    const Frame source = RandomFrame(place.sourceWidth, place.sourceHeight);
    for (Kernels kernels : AllKernels()) {
      constexpr uint32_t Untouched = 0x12345678;
      Frame target(200, 150, Untouched, 9);
      FrameScaler scaler(kernels);
      scaler.Prepare(source.width, source.height, place.width, place.height);
      Frame copy = source;
      scaler.Scale(copy.AsTarget(), target.AsTarget(), place.x, place.y);
      const Frame alone = Scaled(source, place.width, place.height, kernels);
      for (size_t i = 0; i < target.pixels.size(); ++i) {
        const int x = static_cast<int>(i % static_cast<size_t>(target.pitch));
        const int y = static_cast<int>(i / static_cast<size_t>(target.pitch));
        const bool inside =
            x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
        if (inside)
          ASSERT_EQ(target.pixels[i] & 0xFFFFFF, alone.At(x - place.x, y - place.y) & 0xFFFFFF)
              << Name(kernels) << " at " << x << "," << y;
        else
          ASSERT_EQ(target.pixels[i], Untouched)
              << Name(kernels) << " wrote outside at " << x << "," << y;
      }
    }
  }
}

TEST(FrameScaler, EachFrameIsScaledAfresh) {
  // Rows are kept between passes; the next frame must show nothing of the last one, also when
  // the whole frame is only as tall as the rows kept.
  for (const SizeCase size : {SizeCase{1920, 1080, 2560, 1440}, SizeCase{1920, 1080, 1365, 768},
                              SizeCase{64, 2, 100, 5}, SizeCase{64, 3, 40, 2}})
    for (Kernels kernels : AllKernels())
      for (Order order : {Order::VerticalFirst, Order::HorizontalFirst}) {
        const Frame first = RandomFrame(size.sourceWidth, size.sourceHeight, 1);
        const Frame second = RandomFrame(size.sourceWidth, size.sourceHeight, 2);
        FrameScaler scaler(kernels, order);
        scaler.Prepare(size.sourceWidth, size.sourceHeight, size.targetWidth, size.targetHeight);
        Frame target(size.targetWidth, size.targetHeight, 0xDEADBEEF);  // as Scaled() makes it
        Frame copy = first;
        scaler.Scale(copy.AsTarget(), target.AsTarget(), 0, 0);
        copy = second;
        scaler.Scale(copy.AsTarget(), target.AsTarget(), 0, 0);
        const Frame fresh = Scaled(second, size.targetWidth, size.targetHeight, kernels, order);
        ASSERT_EQ(target.pixels, fresh.pixels) << Name(kernels);
      }
}

TEST(FrameScaler, TwoThreadsMakeTheSamePictureAsOne) {
  // The frame is cut into bands of rows; nothing may change at their edges.
  for (const SizeCase size : {SizeCase{1920, 1080, 1365, 768}, SizeCase{1920, 1080, 2560, 1440},
                              SizeCase{1920, 1080, 3840, 2160}, SizeCase{1920, 1080, 1000, 562},
                              SizeCase{64, 36, 300, 300}, SizeCase{1920, 1080, 641, 359}}) {
    const Frame source = RandomFrame(size.sourceWidth, size.sourceHeight, 3);
    for (Kernels kernels : AllKernels())
      for (Order order : {Order::VerticalFirst, Order::HorizontalFirst}) {
        const Frame one = Scaled(source, size.targetWidth, size.targetHeight, kernels, order, 1);
        const Frame two = Scaled(source, size.targetWidth, size.targetHeight, kernels, order, 2);
        ASSERT_EQ(one.pixels, two.pixels) << Name(kernels);
      }
  }
}

TEST(FrameScaler, RowsMayStartAnywhereInMemory) {
  // Frame buffers as windows hand them out: rows a multiple of 16 pixels apart, the first
  // anywhere. The vector kernels work on whole cache lines of the rows where they can.
  const Frame packed = RandomFrame(96, 54, 5);
  for (const SizeCase size : {SizeCase{96, 54, 67, 37}, SizeCase{96, 54, 177, 101}})
    for (Kernels kernels : AllKernels())
      for (Order order : {Order::VerticalFirst, Order::HorizontalFirst}) {
        const Frame expected = Scaled(packed, size.targetWidth, size.targetHeight, kernels, order);
        for (int offset = 0; offset < 16; offset += 3) {
          constexpr int SourcePitch = 112, TargetPitch = 192;
          std::vector<uint32_t> sourceMemory(SourcePitch * 54 + 16);
          std::vector<uint32_t> targetMemory(TargetPitch * size.targetHeight + 16, 0xDEADBEEF);
          uint32_t* sourcePixels = sourceMemory.data() + offset;
          uint32_t* targetPixels = targetMemory.data() + (offset * 7) % 16;
          for (int y = 0; y < 54; ++y)
            for (int x = 0; x < 96; ++x) sourcePixels[y * SourcePitch + x] = packed.At(x, y);
          FrameScaler scaler(kernels, order);
          scaler.Prepare(96, 54, size.targetWidth, size.targetHeight);
          scaler.Scale({sourcePixels, 96, 54, SourcePitch},
                       {targetPixels, size.targetWidth, size.targetHeight, TargetPitch}, 0, 0);
          for (int y = 0; y < size.targetHeight; ++y)
            for (int x = 0; x < size.targetWidth; ++x)
              ASSERT_EQ(targetPixels[y * TargetPitch + x], expected.At(x, y))
                  << Name(kernels) << ", offset " << offset << ", at " << x << "," << y;
        }
      }
}

TEST(FrameScaler, PreparedAgainItScalesToTheNewSize) {
  // As when the window is resized between frames: one scaler, sizes one after another.
  const Frame source = RandomFrame(1920, 1080, 4);
  FrameScaler scaler;
  for (const SizeCase size : {SizeCase{1920, 1080, 1365, 768}, SizeCase{1920, 1080, 2560, 1440},
                              SizeCase{1920, 1080, 100, 56}, SizeCase{1920, 1080, 3840, 2160},
                              SizeCase{1920, 1080, 1365, 768}}) {
    scaler.Prepare(size.sourceWidth, size.sourceHeight, size.targetWidth, size.targetHeight);
    Frame target(size.targetWidth, size.targetHeight, 0xDEADBEEF);  // as Scaled() makes it
    Frame copy = source;
    scaler.Scale(copy.AsTarget(), target.AsTarget(), 0, 0);
    ASSERT_EQ(target.pixels, Scaled(source, size.targetWidth, size.targetHeight).pixels)
        << size.targetWidth << "x" << size.targetHeight;
  }
}

TEST(FrameScaler, NothingIsDrawnFromAFrameOfAnotherSizeOrWhenNothingIsPrepared) {
  constexpr uint32_t Untouched = 0x12345678;
  Frame source = RandomFrame(64, 36), other = RandomFrame(65, 36);
  Frame target(50, 30, Untouched);
  FrameScaler unprepared;
  unprepared.Scale(source.AsTarget(), target.AsTarget(), 0, 0);
  FrameScaler empty;
  empty.Prepare(64, 36, 0, 30);
  empty.Scale(source.AsTarget(), target.AsTarget(), 0, 0);
  FrameScaler scaler;
  scaler.Prepare(64, 36, 50, 30);
  scaler.Scale(other.AsTarget(), target.AsTarget(), 0, 0);
  EXPECT_TRUE(std::all_of(target.pixels.begin(), target.pixels.end(),
                          [](uint32_t pixel) { return pixel == Untouched; }));
  scaler.Scale(source.AsTarget(), target.AsTarget(), 0, 0);  // and the right size is drawn
  EXPECT_NE(target.At(0, 0), Untouched);
}

}  // namespace
}  // namespace tessarun::pixels
