// Pictures and their runs: see picture.h.
#include "platform/pixels/picture.h"

#include "platform/pixels/png_size.h"

namespace tessarun::pixels {

namespace {

// Sorts pixels by alpha into runs and builds the pictures that carry them. Whole pictures and cut
// frames point into a sheet's shared pixels, while halving writes new ones; both ways end in the
// Picture constructor, which scans the alpha once. KeyOutBlack changes alpha, so it has to run
// before a picture is built over those pixels. The table hands out handles and settles a pending
// picture at its first lookup.
enum class PixelKind { Skip, Opaque, Blend };

PixelKind KindOf(uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  if (alpha == 0) return PixelKind::Skip;
  return alpha == 255 ? PixelKind::Opaque : PixelKind::Blend;
}

}  // namespace

Picture::Picture(std::shared_ptr<const Pixels> pixels, int64_t offset, int width, int height,
                 int pitch)
    : pixels_(std::move(pixels)),
      first_(pixels_->data() + offset),
      width_(width),
      height_(height),
      pitch_(pitch) {
  rowStart_.reserve(static_cast<size_t>(height) + 1);
  for (int y = 0; y < height; ++y) {
    rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
    const uint32_t* row = Row(y);
    int x = 0;
    while (x < width) {
      const PixelKind kind = KindOf(row[x]);
      int end = x + 1;
      while (end < width && KindOf(row[end]) == kind) ++end;
      if (kind != PixelKind::Opaque) opaque_ = false;
      // Skipped stretches clear opaque_ but are not stored. A row with alphas 0, 0, 255, 255, 128
      // gives {2, 2, false} and {4, 1, true}.
      if (kind != PixelKind::Skip) runs_.push_back({x, end - x, kind == PixelKind::Blend});
      x = end;
    }
  }
  // The closing entry lets RunsEnd read rowStart_[y + 1] for the last row too.
  rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
  runs_.shrink_to_fit();
}

void KeyOutBlack(Pixels& pixels) {
  for (uint32_t& pixel : pixels) {
    const uint32_t colour = pixel & 0x00FFFFFF;
    // Whatever the top byte held is discarded: black becomes 0 as a whole, other colours get alpha
    // 255.
    pixel = colour == 0 ? 0 : colour | 0xFF000000;
  }
}

Picture WholePicture(const Sheet& sheet) {
  return Picture(sheet.pixels, 0, sheet.width, sheet.height, sheet.width);
}

Picture HalfSize(const Picture& picture) {
  const int width = (picture.Width() + 1) / 2, height = (picture.Height() + 1) / 2;
  auto pixels = std::make_shared<Pixels>(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t weighted[3] = {}, alpha = 0, count = 0;
      for (int dy = 0; dy < 2 && 2 * y + dy < picture.Height(); ++dy)
        for (int dx = 0; dx < 2 && 2 * x + dx < picture.Width(); ++dx) {
          const uint32_t pixel = picture.Pixel(2 * x + dx, 2 * y + dy);
          const uint32_t a = pixel >> 24;
          for (int channel = 0; channel < 3; ++channel)
            weighted[channel] += (pixel >> (8 * channel) & 0xFF) * a;
          alpha += a;
          ++count;
        }
      // Adding half the divisor rounds to nearest. One opaque pixel among three clear ones gives
      // alpha (255 + 2) / 4 = 64, yet keeps its full colour, since colour is divided by the alpha
      // sum of 255. A sum of 0 would divide by zero, so such a pixel stays 0.
      uint32_t result = (alpha + count / 2) / count << 24;
      if (alpha > 0)
        for (int channel = 0; channel < 3; ++channel)
          result |= (weighted[channel] + alpha / 2) / alpha << (8 * channel);
      (*pixels)[static_cast<size_t>(y) * width + x] = result;
    }
  }
  return Picture(std::move(pixels), 0, width, height, width);
}

int64_t FramesThatFit(int sheetWidth, int sheetHeight, int count, int across, int down,
                      int frameWidth, int frameHeight) {
  if (count <= 0 || across <= 0 || down <= 0 || frameWidth <= 0 || frameHeight <= 0) return 0;
  // Widened to 64 bits before multiplying, so large counts cannot overflow and slip past the
  // check.
  if (int64_t{across} * frameWidth > sheetWidth || int64_t{down} * frameHeight > sheetHeight)
    return 0;
  const int64_t total = int64_t{across} * down;
  return count < total ? count : total;
}

bool SheetSize(const char* path, const SheetFuture& sheet, int& width, int& height) {
  if (PngFileSize(path, width, height)) return true;
  const std::shared_ptr<const Sheet> decoded = sheet.get();
  if (!decoded) return false;
  width = decoded->width;
  height = decoded->height;
  return true;
}

std::vector<Picture> CutFrames(const Sheet& sheet, int count, int across, int down,
                               int frameWidth, int frameHeight) {
  std::vector<Picture> frames;
  const int64_t wanted =
      FramesThatFit(sheet.width, sheet.height, count, across, down, frameWidth, frameHeight);
  frames.reserve(static_cast<size_t>(wanted));
  for (int64_t i = 0; i < wanted; ++i) {
    // With 4 across, frame 5 is at column 1, row 1. A non-positive `across` gives wanted = 0, so
    // the division is never reached.
    const int64_t left = (i % across) * frameWidth;
    const int64_t top = (i / across) * frameHeight;
    frames.emplace_back(sheet.pixels, top * sheet.width + left, frameWidth, frameHeight,
                        sheet.width);
  }
  return frames;
}

int PictureTable::Add(Picture picture) {
  entries_.push_back({{}, std::make_shared<const Picture>(std::move(picture)), true});
  // The size after the push is the new entry's index plus one, which keeps 0 free to mean no
  // picture.
  return static_cast<int>(entries_.size());
}

int PictureTable::AddPending(Pending picture) {
  entries_.push_back({std::move(picture), nullptr, false});
  return static_cast<int>(entries_.size());
}

const Picture* PictureTable::Find(int handle) {
  if (handle <= 0 || handle > static_cast<int>(entries_.size())) return nullptr;
  Entry& entry = entries_[static_cast<size_t>(handle - 1)];
  // get() blocks until the picture is made. A null result is also marked ready, so later lookups
  // return nullptr without waiting; clearing `pending` drops this entry's hold on the shared
  // result.
  if (!entry.ready) {
    entry.picture = entry.pending.get();
    entry.pending = {};
    entry.ready = true;
  }
  return entry.picture.get();
}

}  // namespace tessarun::pixels
