// Picture files for the headless backend, through SDL_image: see picture_file.h.
#include <SDL_image.h>

#include "platform/headless/picture_file.h"

namespace headless {

bool ReadPictureSize(const char* path, int& width, int& height) {
  SDL_Surface* surface = IMG_Load(path);
  if (!surface) return false;
  width = surface->w;
  height = surface->h;
  SDL_FreeSurface(surface);
  return true;
}

}  // namespace headless
