// How the headless backend reads a picture file: decoded whole, as the real game decodes it, so
// that a file that is no picture fails here as it fails there; only its size is kept. One file
// per decoder: SDL_image natively (picture_file_sdl.cpp), stb_image where there is no SDL, in
// the build for the browser and node (picture_file_stb.cpp).
#pragma once

namespace headless {

// False when the file is missing or cannot be decoded.
bool ReadPictureSize(const char* path, int& width, int& height);

}  // namespace headless
