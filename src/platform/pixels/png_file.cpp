// Reading PNG files: see png_file.h.
#include "platform/pixels/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace tessarun::pixels {

namespace {

// What must be freed whichever way the reading ends.
struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::FILE* file = nullptr;
  ~Reader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (file) std::fclose(file);
  }
};

struct Header {
  png_uint_32 width;
  png_uint_32 height;
  bool hasAlpha;
};

// The largest picture read: 2^28 pixels (1 GB), far beyond any screen.
constexpr png_uint_32 MaxPixels = png_uint_32{1} << 28;

// A damaged file is refused in silence, as a missing one is: no libpng messages on stderr.
[[noreturn]] void Failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Warned(png_structp, png_const_charp) {}

// libpng reports errors by longjmp, so each step that may fail is a function of its own in which
// no C++ object is alive.

// Reads the header and sets the transformations to 8-bit B, G, R, A bytes: 0xAARRGGBB words.
bool ReadHeader(Reader& reader, Header& header) {
  if (setjmp(png_jmpbuf(reader.png))) return false;
  png_init_io(reader.png, reader.file);
  png_set_sig_bytes(reader.png, 8);
  png_read_info(reader.png, reader.info);
  header.width = png_get_image_width(reader.png, reader.info);
  header.height = png_get_image_height(reader.png, reader.info);
  const int colourType = png_get_color_type(reader.png, reader.info);
  header.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 ||
                    png_get_valid(reader.png, reader.info, PNG_INFO_tRNS) != 0;
  png_set_expand(reader.png);  // palettes, grey below 8 bits, the transparent colour as alpha
  png_set_strip_16(reader.png);
  png_set_gray_to_rgb(reader.png);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  png_set_bgr(reader.png);
  if (!header.hasAlpha) png_set_filler(reader.png, 0xFF, PNG_FILLER_AFTER);
#else
  png_set_swap_alpha(reader.png);
  if (!header.hasAlpha) png_set_filler(reader.png, 0xFF, PNG_FILLER_BEFORE);
#endif
  png_set_interlace_handling(reader.png);
  png_read_update_info(reader.png, reader.info);
  return header.width > 0 && header.height > 0 && header.width <= MaxPixels / header.height &&
         png_get_rowbytes(reader.png, reader.info) == header.width * 4;
}

bool ReadImage(Reader& reader, png_bytep* rows) {
  if (setjmp(png_jmpbuf(reader.png))) return false;
  png_read_image(reader.png, rows);
  png_read_end(reader.png, nullptr);
  return true;
}

}  // namespace

std::unique_ptr<PngPicture> ReadPng(const char* path) {
  Reader reader;
  reader.file = std::fopen(path, "rb");
  if (!reader.file) return nullptr;
  png_byte signature[8];
  if (std::fread(signature, 1, sizeof signature, reader.file) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0)
    return nullptr;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Failed, Warned);
  if (!reader.png) return nullptr;
  reader.info = png_create_info_struct(reader.png);
  Header header{};
  if (!reader.info || !ReadHeader(reader, header)) return nullptr;

  // Decoded straight into the picture's memory, row by row.
  auto pixels = std::make_shared<Pixels>(static_cast<size_t>(header.width) * header.height);
  std::vector<png_bytep> rows(header.height);
  for (png_uint_32 y = 0; y < header.height; ++y)
    rows[y] = reinterpret_cast<png_bytep>(pixels->data() + static_cast<size_t>(y) * header.width);
  if (!ReadImage(reader, rows.data())) return nullptr;
  auto picture = std::make_unique<PngPicture>();
  picture->pixels = std::move(pixels);
  picture->width = static_cast<int>(header.width);
  picture->height = static_cast<int>(header.height);
  picture->hasAlpha = header.hasAlpha;
  return picture;
}

}  // namespace tessarun::pixels
