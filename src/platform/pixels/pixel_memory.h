// Memory for pictures and frame buffers. Large blocks are mapped on their own and asked to be
// backed by huge pages: on virtual machines a first touch of each 4 kB page can cost several
// microseconds, which for the game's dozens of megabytes of pictures is most of its start-up,
// while a 2 MB page costs about the same as a 4 kB one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace tessarun::pixels {

void* AllocatePixelMemory(size_t bytes);
void FreePixelMemory(void* memory, size_t bytes);

// Blocks from this size on are large: whole pages of the system's (pixel_memory_<system>.cpp),
// nullptr when there are none; smaller ones come from the heap, which serves them as well.
constexpr size_t LargePixelBlock = size_t{2} << 20;
void* AllocatePages(size_t bytes);
void FreePages(void* memory, size_t bytes);

template <typename T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) {}
  T* allocate(size_t count) { return static_cast<T*>(AllocatePixelMemory(count * sizeof(T))); }
  void deallocate(T* memory, size_t count) { FreePixelMemory(memory, count * sizeof(T)); }
  // Pixels(n) leaves its pixels unset instead of zeroing them: whatever makes pixels (a decoder,
  // the text renderer) writes every one, and zeroing a picture first is a pass over its memory
  // for nothing.
  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Arguments>
  void construct(U* place, Arguments&&... arguments) {
    ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
  }
  template <typename U>
  bool operator==(const PixelAllocator<U>&) const { return true; }
};

// 32-bit pixels, rows packed; made with a size, their values are unset until written.
using Pixels = std::vector<uint32_t, PixelAllocator<uint32_t>>;

}  // namespace tessarun::pixels
