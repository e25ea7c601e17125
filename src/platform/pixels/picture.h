// Pictures as the blitter wants them: 32-bit ARGB pixels (alpha in the top byte, straight, not
// premultiplied), and for each row the runs of pixels that a transparent draw copies whole,
// blends, or leaves out. Everything a draw needs is worked out once here, at load time, so the
// draws themselves are copies of runs. No SDL in this file: it is tested and benchmarked alone.
#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <vector>

#include "platform/pixels/pixel_memory.h"

namespace tessarun::pixels {

// A stretch of one row of a picture: `length` pixels from column `x`.
struct Run {
  int32_t x;
  int32_t length;
  bool blend;  // partly transparent pixels; otherwise every pixel of the run is opaque
};

class Picture {
 public:
  // A picture over `pixels` (shared, so that frames cut from one sheet share its memory), whose
  // top-left pixel is at `offset` and whose rows lie `pitch` pixels apart. Runs are found here.
  Picture(std::shared_ptr<const Pixels> pixels, int64_t offset, int width,
          int height, int pitch);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Pitch() const { return pitch_; }
  const uint32_t* Row(int y) const { return first_ + static_cast<int64_t>(y) * pitch_; }
  uint32_t Pixel(int x, int y) const { return Row(y)[x]; }

  // The runs of row y, ordered by x; the pixels between them have zero alpha.
  const Run* RunsBegin(int y) const { return runs_.data() + rowStart_[y]; }
  const Run* RunsEnd(int y) const { return runs_.data() + rowStart_[y + 1]; }
  // Every pixel opaque: a transparent draw is a plain copy.
  bool Opaque() const { return opaque_; }
  // Every pixel of zero alpha: a transparent draw leaves the screen as it was.
  bool Invisible() const { return runs_.empty(); }

 private:
  std::shared_ptr<const Pixels> pixels_;
  const uint32_t* first_;
  int width_;
  int height_;
  int pitch_;
  bool opaque_ = true;
  std::vector<Run> runs_;
  std::vector<uint32_t> rowStart_;  // height + 1 entries into runs_
};

// A decoded image file, whole, before it becomes one picture or is cut into frames.
struct Sheet {
  std::shared_ptr<const Pixels> pixels;  // width * height, rows packed
  int width = 0;
  int height = 0;
};

// The pixels of an image without an alpha channel, given as 0xXXRRGGBB: its pure black pixels
// become fully transparent and the rest opaque, so that transparent drawing leaves black out
// while opaque drawing still puts it down (opaque drawing ignores alpha).
void KeyOutBlack(Pixels& pixels);

Picture WholePicture(const Sheet& sheet);

// The picture at half its size, for a frame drawn at half its size: each pixel is the average
// of the 2 x 2 pixels it stands for (a last odd row or column stands for itself alone), its
// colour weighted by their alpha, so that a transparent pixel's colour does not bleed into its
// neighbours. The game's art is drawn in blocks of 2 x 2 pixels, so for it nothing is lost.
// Whatever the order of the colours, alpha is the top byte.
Picture HalfSize(const Picture& picture);

// Frames of frameWidth x frameHeight, `across` to a row and `down` rows, left to right and then
// top to bottom, `count` of them (at most across * down). Empty when the sheet is too small for
// across x down frames or a size is not positive.
std::vector<Picture> CutFrames(const Sheet& sheet, int count, int across, int down,
                               int frameWidth, int frameHeight);
// How many frames CutFrames gives for a sheet of this size, without its pixels.
int64_t FramesThatFit(int sheetWidth, int sheetHeight, int count, int across, int down,
                      int frameWidth, int frameHeight);

// A sheet being decoded (nothing in the end when the file cannot be).
using SheetFuture = std::shared_future<std::shared_ptr<const Sheet>>;
// The size of the sheet of the file at `path`, as a load answers with it: a whole PNG's from
// its header at once (png_size.h), anything else by waiting for `sheet`, so that a file cut
// short or no picture at all is refused at its load, not found out when drawn. False when the
// file is missing or cannot be decoded.
bool SheetSize(const char* path, const SheetFuture& sheet, int& width, int& height);


// Handles for pictures: 1, 2, 3... in the order they were added. 0, -1 and any number never
// handed out find nothing. A picture may be added while it is still being made (decoded on
// another thread): the first Find of its handle waits for it, later ones cost an index. A
// picture that could not be made in the end finds nothing.
class PictureTable {
 public:
  using Pending = std::shared_future<std::shared_ptr<const Picture>>;

  int Add(Picture picture);
  int AddPending(Pending picture);
  const Picture* Find(int handle);

 private:
  struct Entry {
    Pending pending;
    std::shared_ptr<const Picture> picture;
    bool ready = false;
  };
  std::deque<Entry> entries_;  // a deque: entries stay where they are as more are added
};

}  // namespace tessarun::pixels
