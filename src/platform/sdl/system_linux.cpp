// What the SDL backend asks of Linux beyond SDL: the monotonic clock and a sleep to an absolute
// time on it, the priority of the decoding threads, whether a GPU may be there, mapping fresh
// pages at once, the font, through fontconfig, where the program's output goes, where an
// install puts the game's files, and a message box's process ending with the game's.
// system_windows.cpp answers the same on Windows.
#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>

#include "platform/sdl/backend.h"

namespace tessarun::sdl {

int64_t NowNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Sleeping is to an absolute time, so a sleep cut short by a signal just resumes.
void SleepUntilNanoseconds(int64_t time) {
  const timespec until{static_cast<time_t>(time / 1'000'000'000),
                       static_cast<long>(time % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

// On a machine with two cores, start-up has four busy threads: the game's, the window system's
// (the X server fills the new window) and the two decoders. At equal priority the decoders take
// half the machine while the game waits for its first frame; a little lower, they take what the
// game and the window system leave, which at start-up is most of it anyway. Measured here: the
// first frame 50 ms sooner, the title picture no later.
void LowerThisThreadsPriority() {
  // Linux gives each thread its own nice value. Raising it needs no privilege; a failure only
  // leaves the thread where it was.
  constexpr int Nice = 10;
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), Nice);
}

// Linux offers a GPU to programs through a DRM render node, or NVIDIA's own driver. Without
// either, any GL is a software one, and merely loading it to find that out costs hundreds of
// milliseconds of start-up.
bool MayHaveGpu() {
  for (const char* device : {"/dev/dri/renderD128", "/dev/dri/card0", "/dev/nvidia0"})
    if (access(device, F_OK) == 0) return true;
  return false;
}

// SDL shows a message box on X from a process of its own, forked from the game's, which waits
// for it. Forked meanwhile, that process is made to end with the game's (a signal that ends the
// game would otherwise leave the box up, and the game's window with it, through the connection to
// the X server it shares); the first thing it does, in the fork's own handler, before SDL's code
// goes on.
namespace {
volatile std::sig_atomic_t tieForked = 0;
pid_t forkedFrom = 0;

void BeforeFork() { forkedFrom = getpid(); }

void InForkedProcess() {
  if (!tieForked) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The game may have ended before the tie was made.
  if (getppid() != forkedFrom) _exit(1);
}
}  // namespace

void ForkedProcessesEndWithThisOne(bool on) {
  static const bool registered = pthread_atfork(BeforeFork, nullptr, InForkedProcess) == 0;
  tieForked = on && registered;
}

bool HasWindowSystem() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// A Linux program always has its streams: a terminal, a file or pipe, or, started from the
// desktop, the session's log. The command line's text is written there, never put in a box
// that would stop a script waiting for its answer.
bool OutputReachesSomeone(bool) { return true; }

// A new window surface is fresh shared memory: clearing it one page fault at a time took 31 ms
// of start-up here (a virtual machine), mapped first in this one call 16 ms in all. Only a
// hint: where it is not supported the pages fault in as before.
void MapAllPages(void* memory, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t start = reinterpret_cast<uintptr_t>(memory) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(memory) + bytes + page - 1) / page * page;
  madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
  (void)memory;
  (void)bytes;
#endif
}

namespace {

// Fixed width, and Japanese covered: IPAGothic is what Debian's fonts-ipafont-gothic gives.
// fontconfig counts faces whose kana are twice as wide as their Latin letters as "dual" width.
bool Suits(FcPattern* font) {
  int spacing = FC_PROPORTIONAL;
  FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
  FcLangSet* languages = nullptr;
  if (FcPatternGetLangSet(font, FC_LANG, 0, &languages) != FcResultMatch) return false;
  return (spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL) &&
         FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

void Remember(FcPattern* font, FontFile& found) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return;
  found.path = reinterpret_cast<const char*>(file);
  found.index = 0;
  FcPatternGetInteger(font, FC_INDEX, 0, &found.index);
}

}  // namespace

// The best match for "monospace:lang=ja" when it suits; else the first suitable face in
// fontconfig's order of preference; else the best match anyway, so there is text at all.
FontFile FindFontFile() {
  FontFile found;
  if (!FcInit()) return found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace:lang=ja"));
  if (!pattern) return found;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* best = FcFontMatch(nullptr, pattern, &result);
  if (best && Suits(best)) {
    Remember(best, found);
  } else if (FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
    for (int i = 0; i < sorted->nfont && found.path.empty(); ++i) {
      FcPattern* font = FcFontRenderPrepare(nullptr, pattern, sorted->fonts[i]);
      if (font && Suits(font)) Remember(font, found);
      if (font) FcPatternDestroy(font);
    }
    FcFontSetDestroy(sorted);
  }
  if (found.path.empty() && best) Remember(best, found);
  if (best) FcPatternDestroy(best);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace tessarun::sdl

// The XDG base directories: $XDG_DATA_HOME when it is an absolute path (a relative one is to be
// ignored), else ~/.local/share.
const char* RunsFolder() {
  static const std::string folder = [] {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/tessarun/runs";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/tessarun/runs";
    return std::string();
  }();
  return folder.c_str();
}

// The folder is on the disk: what anyone kept there is read from it, and a run renamed into it
// is there already.
void RefreshRunsFolder() {}
void RunsFolderWritten() {}
