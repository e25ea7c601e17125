// What the SDL backend asks of Windows beyond SDL: the performance counter as the clock, a
// waitable timer to sleep to each frame's deadline, the priority of the decoding threads,
// whether a real GPU is there, the font shipped beside the executable, whether the program's
// output reaches anyone and where the game's files lie. system_linux.cpp answers the same on
// Linux.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h first: the DXGI and multimedia headers build on it.
#include <dxgi.h>
#include <mmsystem.h>

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace tessarun::sdl {

namespace {

int64_t CounterFrequency() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}

// The timer the pacer sleeps on. A high-resolution one (Windows 10 1803 and later) wakes within
// a fraction of a millisecond of its time; elsewhere an ordinary one, with the system's timer
// raised to 1 ms for as long as the game runs, wakes within about a millisecond.
class FrameTimer {
 public:
  FrameTimer() {
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, HighResolution, TIMER_ALL_ACCESS);
    if (!timer_) {
      timeBeginPeriod(1);
      raisedResolution_ = true;
      timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
  }
  ~FrameTimer() {
    if (timer_) CloseHandle(timer_);
    if (raisedResolution_) timeEndPeriod(1);
  }
  FrameTimer(const FrameTimer&) = delete;
  FrameTimer& operator=(const FrameTimer&) = delete;

  void Sleep(int64_t nanoseconds) {
    if (nanoseconds <= 0) return;
    LARGE_INTEGER due;
    due.QuadPart = -(nanoseconds / 100);  // negative: relative, in units of 100 ns
    if (timer_ && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
      WaitForSingleObject(timer_, INFINITE);
    } else {
      ::Sleep(static_cast<DWORD>(nanoseconds / 1'000'000));
    }
  }

 private:
  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, which older headers lack.
  static constexpr DWORD HighResolution = 0x00000002;
  HANDLE timer_ = nullptr;
  bool raisedResolution_ = false;
};

std::string Utf8(const wchar_t* text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1) return {};
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), bytes, nullptr, nullptr);
  utf8.pop_back();  // the terminating zero
  return utf8;
}

bool FileExists(const std::string& utf8) {
  const int chars = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (chars <= 0) return false;
  std::wstring wide(static_cast<size_t>(chars), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), chars);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Wine's Direct3D draws through the host's OpenGL; on a machine without a GPU that is a
// software rasterizer, at nearly two cores for the title screen.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The adapter Direct3D would use first. Microsoft's Basic Render Driver (WARP) and any adapter
// flagged as software draw on the CPU, slower than our own drawing to the window surface.
bool FirstAdapterIsHardware() {
  HMODULE dxgi = LoadLibraryW(L"dxgi.dll");
  if (!dxgi) return false;
  using CreateFactory = HRESULT(WINAPI*)(REFIID, void**);
  auto create = reinterpret_cast<CreateFactory>(
      reinterpret_cast<void*>(GetProcAddress(dxgi, "CreateDXGIFactory1")));
  bool hardware = false;
  IDXGIFactory1* factory = nullptr;
  if (create && SUCCEEDED(create(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)))) {
    IDXGIAdapter1* adapter = nullptr;
    if (SUCCEEDED(factory->EnumAdapters1(0, &adapter))) {
      DXGI_ADAPTER_DESC1 description;
      constexpr UINT MicrosoftVendor = 0x1414;
      constexpr UINT BasicRenderDriver = 0x8C;
      if (SUCCEEDED(adapter->GetDesc1(&description)))
        hardware =
            !(description.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) &&
            !(description.VendorId == MicrosoftVendor && description.DeviceId == BasicRenderDriver);
      adapter->Release();
    }
    factory->Release();
  }
  FreeLibrary(dxgi);
  return hardware;
}

}  // namespace

int64_t NowNanoseconds() {
  static const int64_t frequency = CounterFrequency();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  // Whole seconds and the rest apart, so the product cannot overflow.
  const int64_t seconds = counter.QuadPart / frequency;
  const int64_t rest = counter.QuadPart % frequency;
  return seconds * 1'000'000'000 + rest * 1'000'000'000 / frequency;
}

// The timer sleeps for a length of time, not to a time; it is asked again with what is left
// should it wake early.
void SleepUntilNanoseconds(int64_t time) {
  static FrameTimer timer;
  for (int64_t left = time - NowNanoseconds(); left > 0; left = time - NowNanoseconds())
    timer.Sleep(left);
}

// As on Linux: the decoders take what the game and the window system leave at start-up.
void LowerThisThreadsPriority() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

bool MayHaveGpu() {
  static const bool gpu = !UnderWine() && FirstAdapterIsHardware();
  return gpu;
}

// Every Windows desktop can show a message box.
// Windows shows a message box in the game's own process: there is nothing to tie.
void ForkedProcessesEndWithThisOne(bool) {}

bool HasWindowSystem() { return true; }

// The game is a GUI program, so Windows gives it no console of its own, and GetConsoleWindow
// tells nothing. What counts is the standard handle itself. Started by a double-click, from a
// shortcut or the Start menu, the handle is null and what the C runtime writes is lost. Run
// with its output redirected (`tessarun --help > help.txt`, `| more`, a launcher reading a
// pipe, wine from a shell) it is a file, a pipe or a terminal, whose type Windows knows. A
// handle value passed on without the console it belonged to names nothing here: its type is
// unknown, and it counts as no handle.
bool OutputReachesSomeone(bool standardError) {
  const HANDLE handle = GetStdHandle(standardError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  return GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Windows commits the pages of a new surface as they are first written; nothing to ask.
void MapAllPages(void*, size_t) {}

// The font shipped beside the executable, so the game looks the same on every Windows; failing
// that, MS Gothic, the monospaced Japanese face Windows has in its Fonts folder.
FontFile FindFontFile() {
  const std::string shipped = std::string(ExecutableFolder()) + "\\ipag.ttf";
  if (FileExists(shipped)) return {shipped, 0};
  wchar_t windows[MAX_PATH];
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    const std::string gothic = Utf8(windows) + "\\Fonts\\msgothic.ttc";
    if (FileExists(gothic)) return {gothic, 0};
  }
  return {};
}

}  // namespace tessarun::sdl

// The player's roaming application data, where Windows programs keep what a player makes.
const char* RunsFolder() {
  static const std::string folder = [] {
    wchar_t data[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", data, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::string();
    return tessarun::sdl::Utf8(data) + "\\Tessarun\\runs";
  }();
  return folder.c_str();
}

// The folder is on the disk: what anyone kept there is read from it, and a run renamed into it
// is there already.
void RefreshRunsFolder() {}
void RunsFolderWritten() {}
