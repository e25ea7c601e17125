// Windows icon files: see ico_file.h.
#include "ico_file.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

// Icon files store numbers low byte first, whatever the machine; bits above the lowest 16 are
// dropped.
void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// PNG numbers come high byte first. The cast through unsigned char keeps bytes from 0x80 up from
// turning negative. The caller must have checked that 4 bytes are there.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// Width and height from the PNG's header chunk.
void PngSize(const std::string& png, uint32_t& width, uint32_t& height) {
  static const char signature[] = "\x89PNG\r\n\x1a\n";
  // The size is tested first because the other tests and the reads below rely on it: 8 bytes of
  // signature, 4 of chunk length, "IHDR" at 12, width at 16 and height at 20 end at byte 24.
  if (png.size() < 24 || std::memcmp(png.data(), signature, 8) != 0 || png.compare(12, 4, "IHDR") != 0)
    throw std::runtime_error("an icon entry is not a PNG file");
  width = BigEndian32(png, 16);
  height = BigEndian32(png, 20);
  if (width < 1 || width > 256 || height < 1 || height > 256)
    throw std::runtime_error("an icon entry is " + std::to_string(width) + "x" + std::to_string(height) +
                             ": 1 to 256 pixels a side are allowed");
}

}  // namespace

std::string IcoFile(const std::vector<std::string>& pngs) {
  constexpr uint32_t HeaderBytes = 6, EntryBytes = 16;
  std::string out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // an icon, not a cursor
  Put16(out, static_cast<uint32_t>(pngs.size()));
  // Pictures start right after the directory: with two entries the first is at 6 + 2 * 16 = 38,
  // and if it takes 1000 bytes the second is at 1038.
  uint32_t offset = HeaderBytes + EntryBytes * static_cast<uint32_t>(pngs.size());
  for (const std::string& png : pngs) {
    uint32_t width, height;
    PngSize(png, width, height);
    out += static_cast<char>(width & 0xFF);  // 256 is written as 0
    out += static_cast<char>(height & 0xFF);
    out += '\0';    // no palette
    out += '\0';    // reserved
    Put16(out, 1);  // colour planes
    Put16(out, 32);  // bits a pixel
    Put32(out, static_cast<uint32_t>(png.size()));
    Put32(out, offset);
    offset += static_cast<uint32_t>(png.size());
  }
  // Must keep the order of the entries above, since their offsets were added up in it.
  for (const std::string& png : pngs) out += png;
  return out;
}
