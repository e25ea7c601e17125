// Picture files for the headless backend, through stb_image: see picture_file.h.
#include <stb_image.h>

#include "platform/headless/picture_file.h"

namespace headless {

bool ReadPictureSize(const char* path, int& width, int& height) {
  int channels = 0;
  stbi_uc* pixels = stbi_load(path, &width, &height, &channels, 4);
  if (!pixels) return false;
  stbi_image_free(pixels);
  return true;
}

}  // namespace headless
