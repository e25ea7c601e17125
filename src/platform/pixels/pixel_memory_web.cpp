// Memory for pictures and frame buffers in the browser: see pixel_memory.h. WebAssembly has one
// linear memory and no pages to map, so every block comes from the heap.
#include <cstdlib>
#include <new>

#include "platform/pixels/pixel_memory.h"

namespace tessarun::pixels {

void* AllocatePixelMemory(size_t bytes) {
  void* memory = std::malloc(bytes ? bytes : 1);
  if (!memory) throw std::bad_alloc();
  return memory;
}

void FreePixelMemory(void* memory, size_t) { std::free(memory); }

}  // namespace tessarun::pixels
