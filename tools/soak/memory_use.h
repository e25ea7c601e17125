// How much memory the process holds: its peak resident set size, and the heap in use now.
#pragma once

#include <cstdint>

// In KiB: VmHWM of /proc/self/status, or getrusage's ru_maxrss where there is no /proc.
int64_t PeakResidentKiB();
// In KiB: the bytes handed out by malloc and not yet freed, which shows a slow leak long before
// the resident size does.
int64_t HeapInUseKiB();
