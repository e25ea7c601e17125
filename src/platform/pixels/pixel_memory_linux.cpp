// Large blocks of pixel memory on Linux (see pixel_memory.h): mapped on their own, on huge
// page boundaries, and asked to be backed by huge pages.
#include <sys/mman.h>

#include <cstdint>

#include "platform/pixels/pixel_memory.h"

namespace tessarun::pixels {

namespace {

constexpr size_t HugePage = size_t{2} << 20;

size_t Rounded(size_t bytes) { return (bytes + HugePage - 1) / HugePage * HugePage; }

}  // namespace

void* AllocatePages(size_t bytes) {
  // Map one huge page more than needed and cut the ends off, so the block starts on a huge
  // page boundary.
  const size_t size = Rounded(bytes);
  void* mapped = mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t tail = aligned + size;
  const uintptr_t end = start + size + HugePage;
  if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
  void* memory = reinterpret_cast<void*>(aligned);
  madvise(memory, size, MADV_HUGEPAGE);
  return memory;
}

void FreePages(void* memory, size_t bytes) { munmap(memory, Rounded(bytes)); }

}  // namespace tessarun::pixels
