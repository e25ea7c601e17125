// How late Windows wakes a thread that sleeps to 60 Hz deadlines, three ways, each for 300
// frames: the high-resolution waitable timer the game uses; an ordinary waitable timer with the
// system's timer raised to 1 ms; and Sleep with the raised timer, then a spin for the last 2 ms.
// For each: the median, 99th percentile and longest lateness, and the CPU time the process used.
// tests/windows/measure.sh runs it under wine.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h first: the multimedia header builds on it.
#include <mmsystem.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int64_t Period = 1'000'000'000 / 60;
constexpr int Frames = 300;
// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, which older headers lack.
constexpr DWORD HighResolution = 0x00000002;

int64_t NowNanoseconds() {
  static LARGE_INTEGER frequency{};
  if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart / frequency.QuadPart * 1'000'000'000 +
         counter.QuadPart % frequency.QuadPart * 1'000'000'000 / frequency.QuadPart;
}

double CpuMilliseconds() {
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  const ULARGE_INTEGER k{{kernel.dwLowDateTime, kernel.dwHighDateTime}};
  const ULARGE_INTEGER u{{user.dwLowDateTime, user.dwHighDateTime}};
  return static_cast<double>(k.QuadPart + u.QuadPart) / 1e4;
}

void WaitOnTimer(HANDLE timer, int64_t deadline) {
  for (int64_t left = deadline - NowNanoseconds(); left > 0; left = deadline - NowNanoseconds()) {
    LARGE_INTEGER due;
    due.QuadPart = -(left / 100);
    SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
    WaitForSingleObject(timer, INFINITE);
  }
}

void SleepThenSpin(int64_t deadline) {
  constexpr int64_t Spin = 2'000'000;
  const int64_t left = deadline - NowNanoseconds();
  if (left > Spin) Sleep(static_cast<DWORD>((left - Spin) / 1'000'000));
  while (NowNanoseconds() < deadline) YieldProcessor();
}

enum class Way { HighResolutionTimer, RaisedResolutionTimer, SleepAndSpin };

void Measure(Way way, const char* name) {
  HANDLE timer = nullptr;
  if (way == Way::HighResolutionTimer)
    timer = CreateWaitableTimerExW(nullptr, nullptr, HighResolution, TIMER_ALL_ACCESS);
  if (way != Way::HighResolutionTimer) timeBeginPeriod(1);
  if (way == Way::RaisedResolutionTimer)
    timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  if (way != Way::SleepAndSpin && !timer) {
    std::printf("%-40s not available here\n", name);
    return;
  }
  std::vector<double> late;
  const double cpuBefore = CpuMilliseconds();
  int64_t deadline = NowNanoseconds() + Period;
  for (int frame = 0; frame < Frames; ++frame) {
    if (way == Way::SleepAndSpin)
      SleepThenSpin(deadline);
    else
      WaitOnTimer(timer, deadline);
    late.push_back(static_cast<double>(NowNanoseconds() - deadline) / 1e6);
    deadline += Period;
  }
  const double cpu = CpuMilliseconds() - cpuBefore;
  if (way != Way::HighResolutionTimer) timeEndPeriod(1);
  if (timer) CloseHandle(timer);
  std::sort(late.begin(), late.end());
  std::printf("%-40s late: median %.2f ms, 99th %.2f ms, longest %.2f ms; CPU %.1f %% of a core\n",
              name, late[Frames / 2], late[Frames * 99 / 100], late.back(),
              100.0 * cpu / (Frames * Period / 1e6));
}

}  // namespace

int main() {
  Measure(Way::HighResolutionTimer, "high-resolution timer (the game's):");
  Measure(Way::RaisedResolutionTimer, "timer, system timer at 1 ms:");
  Measure(Way::SleepAndSpin, "Sleep at 1 ms, then a 2 ms spin:");
  return 0;
}
