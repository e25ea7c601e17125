// Large blocks of pixel memory in the browser (see pixel_memory.h): WebAssembly has one linear
// memory and no pages to map, so they come from the heap too.
#include <cstdlib>

#include "platform/pixels/pixel_memory.h"

namespace tessarun::pixels {

void* AllocatePages(size_t bytes) { return std::malloc(bytes); }

void FreePages(void* memory, size_t) { std::free(memory); }

}  // namespace tessarun::pixels
