// Large blocks of pixel memory on Windows (see pixel_memory.h): straight from VirtualAlloc,
// which hands out whole pages (large pages need a privilege players do not have).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/pixels/pixel_memory.h"

namespace tessarun::pixels {

void* AllocatePages(size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreePages(void* memory, size_t) { VirtualFree(memory, 0, MEM_RELEASE); }

}  // namespace tessarun::pixels
