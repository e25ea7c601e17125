// Counting heap allocations: see allocations.h.
#include "allocations.h"

#include <pthread.h>

#include <atomic>
#include <cstddef>

#include "platform/sdl/backend.h"

extern "C" {
// These are glibc's own entry points; the replacements below end in them, since calling malloc
// there would come straight back into the replacement.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {

std::atomic<bool> counting{false};
pthread_t countedThread;
std::atomic<long> ours{0};
std::atomic<long> windowSystem{0};

void Count() {
  // This runs inside every allocation, so nothing here may allocate, or Count would re-enter
  // itself. The flag is tested first because countedThread has no meaning until StartCounting has
  // set it.
  if (!counting.load(std::memory_order_relaxed) || !pthread_equal(pthread_self(), countedThread))
    return;
  // PresentFrame notes when its hand-over starts and when it ends: between the two we are
  // inside the window system.
  const auto& times = tessarun::sdl::LastFrameTimes();
  // With a start of 500 and an end of 400 the hand-over is still running; once the end becomes
  // 520, calls count as ours again.
  if (times.handOverStarted > times.handOverEnded)
    windowSystem.fetch_add(1, std::memory_order_relaxed);
  else
    ours.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

extern "C" {
void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}
void* realloc(void* memory, size_t size) {
  Count();
  return __libc_realloc(memory, size);
}
void* memalign(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** memory, size_t alignment, size_t size) {
  Count();
  *memory = __libc_memalign(alignment, size);
  // The error is the return value here, as POSIX asks, not a null pointer alone.
  return *memory ? 0 : 12;  // ENOMEM
}
}

namespace bench {

void StartCounting() {
  countedThread = pthread_self();
  ours = 0;
  windowSystem = 0;
  // Set last, so that counting begins with the thread known and both counters at zero.
  counting = true;
}

AllocationCount StopCounting() {
  counting = false;
  return {ours.load(), windowSystem.load()};
}

}  // namespace bench
