// tessarun-soak FRAMES [--seed N] [--keys FILE] [--progress N]: plays the game in the working
// directory (map.csv, collision.csv, img/, sound/) on the headless backend with seeded random
// keys for FRAMES frames, checks the play state after every frame, and prints what it played
// and how much memory it took: its peak resident set size and heap in use after the first game
// and at the end, which stay the same when memory is flat. The heap figures also give what the
// headless backend keeps of every sound played and wait made, which grows by some 48 bytes a game
// and is no memory of the game's.
//
// --keys FILE writes the keys of every frame as a replay script: tessarun-replay FILE in the
// same folder plays the same game. --progress N prints a line every N frames.
//
// Exit status: 0 when the rules held in every frame and the game closed cleanly, 1 at the first
// violation (named with its frame and value), 2 for a bad command line. Built with
// UndefinedBehaviorSanitizer, any report (an integer overflow included) stops it too.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/soak/soak.h"

namespace {

bool ReadCount(const char* text, int64_t& value) {
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || n < 0) return false;
  value = n;
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: tessarun-soak FRAMES [--seed N] [--keys FILE] [--progress N]\n"
               "run it in the folder that holds map.csv, collision.csv, img/ and sound/\n");
  return 2;
}

void PrintProgress(const SoakReport& report) {
  std::fprintf(stderr, "%" PRId64 " frames, %" PRId64 " games, %.0f frames/s, peak RSS %" PRId64
               " KiB, heap in use %" PRId64 " KiB\n",
               report.frames, report.games, report.frames / report.seconds, report.peakKiB,
               report.heapKiB);
}

}  // namespace

int main(int argc, char** argv) {
  SoakOptions options;
  int64_t seed = 1;
  const char* keysFile = nullptr;
  if (argc < 2 || !ReadCount(argv[1], options.frames) || options.frames == 0) return Usage();
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 >= argc) return Usage();
    if (std::strcmp(argv[i], "--seed") == 0) {
      if (!ReadCount(argv[i + 1], seed)) return Usage();
    } else if (std::strcmp(argv[i], "--keys") == 0) {
      keysFile = argv[i + 1];
    } else if (std::strcmp(argv[i], "--progress") == 0) {
      if (!ReadCount(argv[i + 1], options.progressEvery)) return Usage();
      options.progress = PrintProgress;
    } else {
      return Usage();
    }
  }
  options.seed = static_cast<uint64_t>(seed);
  if (keysFile) {
    options.keysOut = std::fopen(keysFile, "w");
    if (!options.keysOut) {
      std::fprintf(stderr, "tessarun-soak: cannot write %s: %s\n", keysFile, std::strerror(errno));
      return 2;
    }
    std::fprintf(options.keysOut, "# tessarun-soak %" PRId64 " --seed %" PRId64 "\n",
                 options.frames, seed);
  }

  const SoakReport r = RunSoak(options);
  if (options.keysOut) std::fclose(options.keysOut);

  std::printf("seed %" PRId64 ": %" PRId64 " frames in %.1f s, %.0f frames/s\n", seed, r.frames,
              r.seconds, r.seconds > 0 ? r.frames / r.seconds : 0.0);
  std::printf("games %" PRId64 ": won %" PRId64 ", lost by falling %" PRId64
              ", lost by contact %" PRId64 ", left with Escape %" PRId64 "; title shown %" PRId64
              " times\n",
              r.games, r.won, r.lostByFalling, r.lostByContact, r.leftWithEscape, r.titles);
  std::printf("longest game %" PRId64 " frames; playerY from %d to %d; best score %d\n",
              r.longestGame, r.highestPlayerY, r.lowestPlayerY, r.bestScore);
  if (r.peakKiBAfterFirstGame >= 0) {
    std::printf("peak RSS after the first game %" PRId64 " KiB, at the end %" PRId64 " KiB\n",
                r.peakKiBAfterFirstGame, r.peakKiB);
    std::printf("heap in use after the first game %" PRId64 " KiB, at the end %" PRId64 " KiB\n",
                r.heapKiBAfterFirstGame, r.heapKiB);
  } else
    std::printf("peak RSS at the end %" PRId64 " KiB, heap in use %" PRId64
                " KiB (no game ended)\n", r.peakKiB, r.heapKiB);
  if (!r.violation.empty()) {
    std::printf("VIOLATION at frame %" PRId64 ": %s\n", r.violationFrame, r.violation.c_str());
    return 1;
  }
  std::printf("the rules held in every frame\n");
  return 0;
}
