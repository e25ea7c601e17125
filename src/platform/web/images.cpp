// Pictures in the browser: image files decoded in wasm with stb_image (faster here than the
// browser's own decoders: 190 ms against 650 ms for the 5760 x 1080 tile sheet), kept in the
// canvas's byte order as stb_image gives them (CanvasPixel) with their runs worked out
// (platform/pixels/picture.h), and drawn by the blitter shared with the SDL backend.
//
// A PNG file's size is read from its header at load, and its chunks checked to lie whole in the
// file (SheetSize), so LoadImage and LoadImageFrames still answer at once for a file missing,
// cut short or no picture (-1; anything but a whole PNG is decoded then to tell), or a sheet too
// small (-2); its pixels are decoded later. The first picture the game draws is decoded when it
// is drawn, and once one has been drawn the rest are decoded one file per frame between frames
// (and in waits), in load order: the page shows its first frames without waiting for every
// picture. A picture drawn before its turn is decoded then. A file loaded twice in a row (the
// tile sheet) is decoded once.
#include <emscripten/emscripten.h>
#include <stb_image.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/web/backend.h"

namespace tessarun::web {

namespace {

struct CachedSheet {
  std::string path;
  SheetFuture sheet;
};

struct Images {
  PictureTable pictures;
  // Each picture at half its size, for frames drawn at half size, made the first time one is
  // drawn so (by handle; empty until then).
  std::vector<std::shared_ptr<const Picture>> halves;
  int handles = 0;
  int nextToDecode = 1;
  bool pictureDrawn = false;
  std::array<CachedSheet, 4> recent;
  size_t nextRecent = 0;
};

Images images;

// The whole file as R, G, B, A pixels; an image without alpha has black keyed out, as on the
// desktop. Nothing when it cannot be decoded.
std::shared_ptr<const Sheet> Decode(const std::string& path) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* rgba = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (!rgba) return nullptr;
  auto pixels = std::make_shared<Pixels>(static_cast<size_t>(width) * height);
  std::memcpy(pixels->data(), rgba, pixels->size() * sizeof(uint32_t));
  stbi_image_free(rgba);
  // Grey with alpha has 2 channels, colour with alpha (or a transparent colour) 4.
  if (channels != 2 && channels != 4) KeyOutBlack(*pixels);
  return std::make_shared<Sheet>(Sheet{std::move(pixels), width, height});
}

// Decoded on first use; the same file named again shares one decoding.
SheetFuture SheetOf(const char* path) {
  for (const CachedSheet& cached : images.recent)
    if (cached.sheet.valid() && cached.path == path) return cached.sheet;
  SheetFuture sheet = std::async(std::launch::deferred, Decode, std::string(path)).share();
  images.recent[images.nextRecent] = {path, sheet};
  images.nextRecent = (images.nextRecent + 1) % images.recent.size();
  return sheet;
}

int AddPicture(std::function<std::shared_ptr<const Picture>()> make) {
  images.handles =
      images.pictures.AddPending(std::async(std::launch::deferred, std::move(make)).share());
  return images.handles;
}

const Picture* Drawn(int image) {
  const Picture* picture = images.pictures.Find(image);
  if (picture) images.pictureDrawn = true;
  return picture;
}

const Picture& HalfSizeOf(int image, const Picture& picture) {
  if (images.halves.size() <= static_cast<size_t>(image)) images.halves.resize(image + 1);
  std::shared_ptr<const Picture>& half = images.halves[image];
  if (!half) half = std::make_shared<const Picture>(HalfSize(picture));
  return *half;
}

}  // namespace

void DecodeNextPicture() {
  if (!images.pictureDrawn) return;
  // Frames cut from a sheet already decoded cost little: go on to the next file.
  while (images.nextToDecode <= images.handles) {
    const double start = emscripten_get_now();
    images.pictures.Find(images.nextToDecode++);
    if (emscripten_get_now() - start > 2) return;
  }
}

}  // namespace tessarun::web

using namespace tessarun::web;

int LoadImage(const char* path) {
  if (!path) return -1;
  const SheetFuture sheet = SheetOf(path);
  int width, height;
  if (!SheetSize(path, sheet, width, height)) return -1;
  return AddPicture([sheet]() -> std::shared_ptr<const Picture> {
    const std::shared_ptr<const Sheet> decoded = sheet.get();
    return decoded ? std::make_shared<const Picture>(WholePicture(*decoded)) : nullptr;
  });
}

// Entries past across x down, when count asks for more frames than the sheet holds, stay -1.
int LoadImageFrames(const char* path, int count, int across, int down, int frameWidth,
                    int frameHeight, int* handles) {
  if (!handles) return -1;
  for (int i = 0; i < count; ++i) handles[i] = -1;
  if (!path) return -1;
  const SheetFuture sheet = SheetOf(path);
  int width, height;
  if (!SheetSize(path, sheet, width, height)) return -1;
  const int64_t frames = FramesThatFit(width, height, count, across, down, frameWidth, frameHeight);
  if (frames == 0) return -2;
  // All frames are cut at once, when the first is needed; each handle takes its own.
  auto cut = std::make_shared<std::shared_future<std::vector<Picture>>>(
      std::async(std::launch::deferred, [=] {
        const std::shared_ptr<const Sheet> decoded = sheet.get();
        return decoded ? CutFrames(*decoded, count, across, down, frameWidth, frameHeight)
                       : std::vector<Picture>{};
      }).share());
  for (int64_t i = 0; i < frames; ++i)
    handles[i] = AddPicture([cut, i]() -> std::shared_ptr<const Picture> {
      const std::vector<Picture>& all = cut->get();
      return static_cast<size_t>(i) < all.size() ? std::make_shared<const Picture>(all[i])
                                                 : nullptr;
    });
  return 0;
}

int DrawImage(int x, int y, int image, int transparent) {
  const Picture* picture = Drawn(image);
  if (!picture) return -1;
  if (DrawingAtHalfSize())
    FrameCanvas().Draw(HalfSizeOf(image, *picture), Half(x), Half(y), transparent != 0);
  else
    FrameCanvas().Draw(*picture, x, y, transparent != 0);
  return 0;
}

int DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) {
  const Picture* picture = Drawn(image);
  if (!picture) return -1;
  if (DrawingAtHalfSize())
    FrameCanvas().DrawStretched(HalfSizeOf(image, *picture), Half(x1), Half(y1), Half(x2),
                                Half(y2), transparent != 0);
  else
    FrameCanvas().DrawStretched(*picture, x1, y1, x2, y2, transparent != 0);
  return 0;
}

// At half size the picture itself is drawn at half the scale: the hero and the creature are
// pictures drawn twice their size, so they come out pixel for pixel.
int DrawImageScaled(int x, int y, double scale, double angle, int image, int transparent,
                    int mirror) {
  const Picture* picture = Drawn(image);
  if (!picture) return -1;
  if (DrawingAtHalfSize())
    FrameCanvas().DrawScaled(*picture, Half(x), Half(y), scale / 2, angle, transparent != 0,
                             mirror != 0);
  else
    FrameCanvas().DrawScaled(*picture, x, y, scale, angle, transparent != 0, mirror != 0);
  return 0;
}
