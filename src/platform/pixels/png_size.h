// A PNG file's size without decoding it: what lets a backend give a picture its handle at load
// and leave the decoding for later. No SDL, no libpng in this file: both drawing backends use it.
#pragma once

namespace tessarun::pixels {

// The width and height the file's header gives, when it is a PNG whose chunks all lie whole in
// the file up to its end chunk. False for anything else: no such file, no PNG, a size of 0, or
// a file cut short, which would otherwise be found only when decoded, long after its load was
// answered. (Damage within a chunk still shows only when decoded.)
bool PngFileSize(const char* path, int& width, int& height);

}  // namespace tessarun::pixels
