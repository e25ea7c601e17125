// Pictures: loading PNG files with SDL_image, cutting sheets into frames, and the draw
// operations, which hand the pictures to the blitter (canvas.h).
//
// Every file is converted once, at load, into the blitter's ARGB layout, with its runs worked
// out (picture.h). A file loaded twice in a row (the tile sheet is cut into tiles and also drawn
// whole as the backdrop) is decoded once: the last few sheets are kept by path, size and time.
#include <SDL_image.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace tessarun::sdl {

namespace {

struct CachedSheet {
  std::string path;
  off_t size = 0;
  timespec modified{};
  Sheet sheet;
};

struct Images {
  PictureTable pictures;
  std::array<CachedSheet, 4> recent;
  size_t nextRecent = 0;
};

Images images;

bool SameFile(const CachedSheet& cached, const char* path, const struct stat& file) {
  return cached.sheet.pixels && cached.path == path && cached.size == file.st_size &&
         cached.modified.tv_sec == file.st_mtim.tv_sec &&
         cached.modified.tv_nsec == file.st_mtim.tv_nsec;
}

bool Decode(const char* path, Sheet& sheet) {
  SDL_Surface* loaded = IMG_Load(path);
  if (!loaded) return false;
  // A colour key (a palette image with one transparent entry) counts as alpha: SDL turns the
  // keyed pixels into zero alpha when converting.
  const bool hasAlpha = loaded->format->Amask != 0 || SDL_HasColorKey(loaded);
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) return false;
  auto pixels = std::make_shared<std::vector<uint32_t>>(static_cast<size_t>(argb->w) * argb->h);
  for (int y = 0; y < argb->h; ++y)
    std::memcpy(pixels->data() + static_cast<size_t>(y) * argb->w,
                static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch,
                static_cast<size_t>(argb->w) * 4);
  if (!hasAlpha) KeyOutBlack(*pixels);
  sheet = {std::move(pixels), argb->w, argb->h};
  SDL_FreeSurface(argb);
  return true;
}

bool LoadSheet(const char* path, Sheet& sheet) {
  if (!path) return false;
  struct stat file;
  if (stat(path, &file) != 0) return false;
  for (const CachedSheet& cached : images.recent) {
    if (SameFile(cached, path, file)) {
      sheet = cached.sheet;
      return true;
    }
  }
  if (!Decode(path, sheet)) return false;
  images.recent[images.nextRecent] = {path, file.st_size, file.st_mtim, sheet};
  images.nextRecent = (images.nextRecent + 1) % images.recent.size();
  return true;
}

}  // namespace

void ReleasePictures() { images = Images{}; }

}  // namespace tessarun::sdl

using namespace tessarun::sdl;

int LoadImage(const char* path) {
  Sheet sheet;
  if (!LoadSheet(path, sheet)) return -1;
  return images.pictures.Add(WholePicture(sheet));
}

// Entries past across x down, when count asks for more frames than the sheet holds, stay -1.
int LoadImageFrames(const char* path, int count, int across, int down, int frameWidth,
                    int frameHeight, int* handles) {
  if (!handles) return -1;
  for (int i = 0; i < count; ++i) handles[i] = -1;
  Sheet sheet;
  if (!LoadSheet(path, sheet)) return -1;
  std::vector<Picture> frames = CutFrames(sheet, count, across, down, frameWidth, frameHeight);
  if (frames.empty()) return -1;
  for (size_t i = 0; i < frames.size(); ++i) handles[i] = images.pictures.Add(std::move(frames[i]));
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
