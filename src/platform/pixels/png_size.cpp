// A PNG file's size and its chunks: see png_size.h.
#include "platform/pixels/png_size.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tessarun::pixels {

namespace {

uint32_t BigEndian(const unsigned char* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
         uint32_t{bytes[3]};
}

// Each chunk is its length (4 bytes), its type (4), its data and a CRC (4). Walking from one
// chunk's start to the next reads 8 bytes a chunk: a few dozen in a picture of the game.
bool ChunksReachTheEnd(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file);
  if (size < 0) return false;
  int64_t at = 8;  // after the signature
  while (at + 12 <= size) {
    unsigned char chunk[8];
    if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0 ||
        std::fread(chunk, 1, sizeof chunk, file) != sizeof chunk)
      return false;
    const uint32_t length = BigEndian(chunk);
    if (length > 0x7FFFFFFF) return false;
    at += 12 + int64_t{length};
    if (at > size) return false;
    if (std::memcmp(chunk + 4, "IEND", 4) == 0) return true;
  }
  return false;
}

}  // namespace

bool PngFileSize(const char* path, int& width, int& height) {
  if (!path) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
  if (!file) return false;
  unsigned char header[24];
  static const unsigned char signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (std::fread(header, 1, sizeof header, file.get()) != sizeof header ||
      std::memcmp(header, signature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
    return false;
  const uint32_t w = BigEndian(header + 16), h = BigEndian(header + 20);
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
  if (!ChunksReachTheEnd(file.get())) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace tessarun::pixels
