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
// violation (named with its frame and value), 2 for a command line it cannot use or a FILE it
// cannot write. Built with
// UndefinedBehaviorSanitizer, any report (an integer overflow included) stops it too.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "files/quoted.h"
#include "tools/command_line.h"
#include "tools/soak/soak.h"

namespace {

// The soak is a developer's tool and is not installed, so it has no manual page: this is all.
constexpr Tool Soak{"tessarun-soak",
                    R"(Usage: tessarun-soak FRAMES [--seed N] [--keys FILE] [--progress N]
Plays the game of the working directory (map.csv, collision.csv, img/, sound/)
without a window for FRAMES frames, from game to game, its keys drawn at random
from the seed, and checks the play state after every frame against the rules of
play.

It prints what it played: the frames and how fast; the games won, lost by
falling, lost by contact and left with Escape, and how often the title showed;
the longest game, how high and low the hero went and the best score; the peak
resident set size and the heap in use after the first game and at the end; last
"the rules held in every frame", or "VIOLATION at frame N:" and the rule broken.

Options:
  --seed N       the seed of the random keys, 1 when not given: the same seed
                 plays the same games
  --keys FILE    write the keys of every frame to FILE as a replay script:
                 tessarun-replay FILE in the same folder plays the same games
  --progress N   every N frames, print a line on standard error: the frames and
                 games so far, frames a second, peak RSS and heap in use
  --help         show this help and quit
  --version      show the version and quit

Exit status: 0 when the rules held in every frame and the game closed cleanly, 1
at the first rule broken, 2 when the command line cannot be used or FILE cannot
be written.
)"};

bool ReadCount(const char* text, int64_t& value) {
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || n < 0) return false;
  value = n;
  return true;
}

// The value of --seed or --progress, a whole number from 0 up; why not, when it is none.
bool ReadCountOption(std::optional<std::string_view> value, int64_t& count, const char* option,
                     std::string& why) {
  if (!value) {
    why = std::string(option) + " needs a number, e.g. " + option + " 7";
    return false;
  }
  if (ReadCount(value->data(), count)) return true;
  why = std::string("bad ") + option + " " + Quoted(*value) + ": give a whole number from 0 up";
  return false;
}

void PrintProgress(const SoakReport& report) {
  std::fprintf(stderr,
               "%" PRId64 " frames, %" PRId64 " games, %.0f frames/s, peak RSS %" PRId64
               " KiB, heap in use %" PRId64 " KiB\n",
               report.frames, report.games, report.frames / report.seconds, report.peakKiB,
               report.heapKiB);
}

}  // namespace

int main(int argc, char** argv) {
  SoakOptions options;
  int64_t seed = 1;
  const char* keysFile = nullptr;
  const char* framesText = nullptr;
  // The last of an option given twice stands.
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    std::optional<std::string_view> value;
    std::string why;
    if (ReadOptionValue(argc, argv, index, "--seed", value)) {
      if (!ReadCountOption(value, seed, "--seed", why)) return Refuse(Soak, why);
    } else if (ReadOptionValue(argc, argv, index, "--progress", value)) {
      if (!ReadCountOption(value, options.progressEvery, "--progress", why))
        return Refuse(Soak, why);
      options.progress = PrintProgress;
    } else if (ReadOptionValue(argc, argv, index, "--keys", value)) {
      if (!value) return Refuse(Soak, "--keys needs a FILE to write the keys to");
      keysFile = value->data();
    } else if (!framesText && !IsOption(argument)) {
      framesText = argv[index];
    } else {
      return AnswerOtherArgument(Soak, argument);
    }
  }
  if (!framesText) return Refuse(Soak, "no FRAMES: give how many frames to play, e.g. 100000");
  if (!ReadCount(framesText, options.frames) || options.frames == 0)
    return Refuse(Soak,
                  "bad FRAMES " + Quoted(framesText) + ": give a whole number of frames from 1 up");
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
                " KiB (no game ended)\n",
                r.peakKiB, r.heapKiB);
  if (!r.violation.empty()) {
    std::printf("VIOLATION at frame %" PRId64 ": %s\n", r.violationFrame, r.violation.c_str());
    return 1;
  }
  std::printf("the rules held in every frame\n");
  return 0;
}
