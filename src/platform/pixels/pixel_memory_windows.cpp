// Memory for pictures and frame buffers on Windows: see pixel_memory.h. Large blocks come
// straight from VirtualAlloc, which hands out whole pages (large pages need a privilege players
// do not have); small ones from the heap.
#include "platform/pixels/pixel_memory.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>
#include <new>

namespace tessarun::pixels {

namespace {
// Below this, the ordinary heap serves as well.
constexpr size_t OwnMappingFrom = size_t{2} << 20;
}  // namespace

void* AllocatePixelMemory(size_t bytes) {
  if (bytes < OwnMappingFrom) {
    void* memory = std::malloc(bytes ? bytes : 1);
    if (!memory) throw std::bad_alloc();
    return memory;
  }
  void* memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!memory) throw std::bad_alloc();
  return memory;
}

void FreePixelMemory(void* memory, size_t bytes) {
  if (!memory) return;
  if (bytes < OwnMappingFrom)
    std::free(memory);
  else
    VirtualFree(memory, 0, MEM_RELEASE);
}

}  // namespace tessarun::pixels
