// Memory for pictures and frame buffers: see pixel_memory.h. Small blocks from the heap, large
// ones from the system's own pages.
#include "platform/pixels/pixel_memory.h"

#include <cstdlib>
#include <new>

namespace tessarun::pixels {

void* AllocatePixelMemory(size_t bytes) {
  void* memory = bytes < LargePixelBlock ? std::malloc(bytes ? bytes : 1) : AllocatePages(bytes);
  if (!memory) throw std::bad_alloc();
  return memory;
}

void FreePixelMemory(void* memory, size_t bytes) {
  if (!memory) return;
  if (bytes < LargePixelBlock)
    std::free(memory);
  else
    FreePages(memory, bytes);
}

}  // namespace tessarun::pixels
