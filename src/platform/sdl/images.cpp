// Pictures: loading image files, cutting sheets into frames, and the draw operations, which hand
// the pictures to the blitter (canvas.h).
//
// Every file is converted once, at load, into the blitter's ARGB layout, with its runs worked
// out (picture.h): PNG files are read straight into it with libpng (png_file.h), anything else
// through SDL_image. That work is done on a loader thread while start-up goes on: a PNG's size is
// read from its header at once, and its chunks checked to lie whole in the file (SheetSize), so
// LoadImage and LoadImageFrames still answer at once for a file missing, cut short or no picture
// (-1), or a sheet too small (-2), and the first draw of a picture waits for it if it is not
// ready. Start-up thus shows its first frame while the pictures are still being decoded. (A PNG
// whose chunks are all there but whose data is damaged gets a handle that draws nothing.)
//
// A file loaded twice in a row (the tile sheet is cut into tiles and also drawn whole as the
// backdrop) is decoded once: the last few sheets are kept by path, size and time.
#include <SDL_image.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/pixels/png_file.h"
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/loader_thread.h"

namespace tessarun::sdl {

namespace {

using PicturePromise = std::promise<std::shared_ptr<const Picture>>;

// What tells a file apart from its earlier self: its size and when it was last written.
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified{};
  bool operator==(const FileStamp&) const = default;
};

struct CachedSheet {
  std::string path;
  FileStamp stamp;
  SheetFuture sheet;
};

struct Images {
  PictureTable pictures;
  std::array<CachedSheet, 4> recent;
  size_t nextRecent = 0;
  std::unique_ptr<LoaderThread> loader;
};

Images images;

LoaderThread& Loader() {
  if (!images.loader) images.loader = std::make_unique<LoaderThread>();
  return *images.loader;
}

std::shared_ptr<const Sheet> DecodeWithSdlImage(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return nullptr;
  // A colour key (a palette image with one transparent entry) counts as alpha: SDL turns the
  // keyed pixels into zero alpha when converting.
  const bool hasAlpha = loaded->format->Amask != 0 || SDL_HasColorKey(loaded);
  auto pixels = std::make_shared<Pixels>(static_cast<size_t>(loaded->w) * loaded->h);
  bool converted = false;
  if (!SDL_ISPIXELFORMAT_INDEXED(loaded->format->format) && !SDL_HasColorKey(loaded)) {
    // Straight into the picture's memory: no intermediate surface to allocate and touch.
    converted = SDL_ConvertPixels(loaded->w, loaded->h, loaded->format->format, loaded->pixels,
                                  loaded->pitch, SDL_PIXELFORMAT_ARGB8888, pixels->data(),
                                  loaded->w * 4) == 0;
  }
  if (!converted) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) {
      SDL_FreeSurface(loaded);
      return nullptr;
    }
    for (int y = 0; y < argb->h; ++y)
      std::memcpy(pixels->data() + static_cast<size_t>(y) * argb->w,
                  static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch,
                  static_cast<size_t>(argb->w) * 4);
    SDL_FreeSurface(argb);
  }
  if (!hasAlpha) KeyOutBlack(*pixels);
  auto sheet = std::make_shared<Sheet>(Sheet{std::move(pixels), loaded->w, loaded->h});
  SDL_FreeSurface(loaded);
  return sheet;
}

// PNG files straight into picture memory with libpng (png_file.h); anything else, or a PNG our
// reader refuses, through SDL_image.
std::shared_ptr<const Sheet> Decode(const std::string& path) {
  std::unique_ptr<PngPicture> png = ReadPng(path.c_str());
  if (!png) return DecodeWithSdlImage(path);
  if (!png->hasAlpha) KeyOutBlack(*png->pixels);
  return std::make_shared<Sheet>(Sheet{std::move(png->pixels), png->width, png->height});
}

// The stamp of a regular file named in UTF-8; false when there is none by that name.
bool StampOf(const char* path, FileStamp& stamp) {
  namespace fs = std::filesystem;
  if (!path) return false;
  const fs::path file(std::u8string(reinterpret_cast<const char8_t*>(path)));
  std::error_code error;
  stamp.size = fs::file_size(file, error);
  if (error) return false;
  stamp.modified = fs::last_write_time(file, error);
  return !error;
}

// The sheet of a file, decoded on the loader thread, or taken from the last few decoded.
SheetFuture SheetOf(const char* path, const FileStamp& stamp) {
  for (const CachedSheet& cached : images.recent)
    if (cached.sheet.valid() && cached.path == path && cached.stamp == stamp) return cached.sheet;
  auto decoded = std::make_shared<std::promise<std::shared_ptr<const Sheet>>>();
  SheetFuture sheet = decoded->get_future().share();
  Loader().Post([decoded, name = std::string(path)] { decoded->set_value(Decode(name)); });
  images.recent[images.nextRecent] = {path, stamp, sheet};
  images.nextRecent = (images.nextRecent + 1) % images.recent.size();
  return sheet;
}

}  // namespace

void ReleasePictures() {
  images.loader.reset();  // drops the decoding not yet begun (loader_thread.h)
  images = Images{};
}

}  // namespace tessarun::sdl

using namespace tessarun::sdl;

int LoadImage(const char* path) {
  FileStamp stamp;
  if (!StampOf(path, stamp)) return -1;
  const SheetFuture sheet = SheetOf(path, stamp);
  int width, height;
  if (!SheetSize(path, sheet, width, height)) return -1;
  auto made = std::make_shared<PicturePromise>();
  const int handle = images.pictures.AddPending(made->get_future().share());
  Loader().Post([made, sheet] {
    const std::shared_ptr<const Sheet> decoded = sheet.get();
    made->set_value(decoded ? std::make_shared<const Picture>(WholePicture(*decoded)) : nullptr);
  });
  return handle;
}

// Entries past across x down, when count asks for more frames than the sheet holds, stay -1.
int LoadImageFrames(const char* path, int count, int across, int down, int frameWidth,
                    int frameHeight, int* handles) {
  if (!handles) return -1;
  for (int i = 0; i < count; ++i) handles[i] = -1;
  FileStamp stamp;
  if (!StampOf(path, stamp)) return -1;
  const SheetFuture sheet = SheetOf(path, stamp);
  int width, height;
  if (!SheetSize(path, sheet, width, height)) return -1;
  const int64_t frames = FramesThatFit(width, height, count, across, down, frameWidth, frameHeight);
  if (frames == 0) return -2;
  // One job cuts every frame; each handle waits only for its own.
  auto made = std::make_shared<std::vector<PicturePromise>>(static_cast<size_t>(frames));
  for (int64_t i = 0; i < frames; ++i)
    handles[i] = images.pictures.AddPending((*made)[static_cast<size_t>(i)].get_future().share());
  Loader().Post([made, sheet, count, across, down, frameWidth, frameHeight] {
    const std::shared_ptr<const Sheet> decoded = sheet.get();
    std::vector<Picture> cut;
    if (decoded) cut = CutFrames(*decoded, count, across, down, frameWidth, frameHeight);
    for (size_t i = 0; i < made->size(); ++i)
      (*made)[i].set_value(i < cut.size() ? std::make_shared<const Picture>(std::move(cut[i]))
                                          : nullptr);
  });
  return 0;
}

int DrawImage(int x, int y, int image, int transparent) {
  const Picture* picture = images.pictures.Find(image);
  if (!picture) return -1;
  FrameCanvas().Draw(*picture, x, y, transparent != 0);
  return 0;
}

int DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) {
  const Picture* picture = images.pictures.Find(image);
  if (!picture) return -1;
  FrameCanvas().DrawStretched(*picture, x1, y1, x2, y2, transparent != 0);
  return 0;
}

int DrawImageScaled(int x, int y, double scale, double angle, int image, int transparent,
                    int mirror) {
  const Picture* picture = images.pictures.Find(image);
  if (!picture) return -1;
  FrameCanvas().DrawScaled(*picture, x, y, scale, angle, transparent != 0, mirror != 0);
  return 0;
}
