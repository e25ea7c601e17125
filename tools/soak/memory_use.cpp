// Reading the process's memory use.
#include "tools/soak/memory_use.h"

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

int64_t PeakResidentKiB() {
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    long long kib = -1;
    while (std::fgets(line, sizeof line, status))
      if (std::strncmp(line, "VmHWM:", 6) == 0 && std::sscanf(line + 6, "%lld", &kib) == 1) break;
    std::fclose(status);
    // Still -1 when no VmHWM line was parsed, which falls through to getrusage.
    if (kib >= 0) return kib;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

int64_t HeapInUseKiB() {
  const struct mallinfo2 info = mallinfo2();
  // uordblks leaves out blocks malloc took by mmap, so hblkhd adds them. The division rounds down:
  // 2047 bytes give 1.
  return static_cast<int64_t>(info.uordblks + info.hblkhd) / 1024;
}
