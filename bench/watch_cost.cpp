// tessarun-watch-bench: what watching the level's files for saves costs the game, on the headless
// backend (which watches as the game does on this system) in a scratch folder holding a copy of
// the working directory's map.csv and collision.csv. Prints:
//   - one WatchedFilesChanged with nothing saved (the look the game makes a few times a second);
//   - LookForSave between two frames, as the game calls it after every frame, over a long stretch
//     of frames (the virtual clock at 60 a second: a look every 15th frame), against the frame's
//     16.7 ms;
//   - saves of map.csv, each written beside it and renamed over it: the frames until the new
//     level is in place, and the time the frame that reads it takes (the median of 9 saves).
// A measurement, not a test: it exits 0 unless the save is never seen.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/level.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double NanosSince(Clock::time_point start) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

int main() {
  const fs::path game = fs::current_path();
  const std::string map = Read(game / "map.csv"), collision = Read(game / "collision.csv");
  if (map.empty() || collision.empty()) {
    std::fprintf(stderr, "tessarun-watch-bench: run it where map.csv and collision.csv are\n");
    return 2;
  }
  std::string scratch = (fs::temp_directory_path() / "tessarun-watch-bench-XXXXXX").string();
  if (!mkdtemp(scratch.data())) return 1;
  std::ofstream(fs::path(scratch) / "map.csv", std::ios::binary) << map;
  std::ofstream(fs::path(scratch) / "collision.csv", std::ios::binary) << collision;
  if (fs::exists(game / "img"))
    fs::create_directory_symlink(game / "img", fs::path(scratch) / "img");
  fs::current_path(scratch);

  headless::Reset();
  InitPlatform();
  Level level("", Level::FollowSaves);
  level.BuildMaps();

  // One look with nothing saved: medians of batches.
  constexpr int Batch = 100000;
  std::vector<double> look;
  for (int round = 0; round < 9; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < Batch; ++i) WatchedFilesChanged();
    look.push_back(NanosSince(start) / Batch);
  }
  std::printf("WatchedFilesChanged, nothing saved:   %8.0f ns a call (median of 9 x %d)\n",
              Median(look), Batch);

  // Between frames, as the game calls it: the frames alone, and with the look after each.
  constexpr int Frames = 60 * 60 * 10;  // ten minutes of play
  std::vector<double> bare, watched;
  for (int round = 0; round < 5; ++round) {
    auto start = Clock::now();
    for (int i = 0; i < Frames; ++i) PresentFrame();
    bare.push_back(NanosSince(start) / Frames);
    start = Clock::now();
    for (int i = 0; i < Frames; ++i) {
      PresentFrame();
      level.LookForSave();
    }
    watched.push_back(NanosSince(start) / Frames);
  }
  const double perFrame = Median(watched) - Median(bare);
  std::printf(
      "LookForSave after every frame:        %8.0f ns a frame on average, %.5f %% of a "
      "16.7 ms frame (median of 5 x %d frames)\n",
      perFrame, perFrame / 16'666'667.0 * 100, Frames);

  // Saves by rename, the map changed and changed back: frames until the new level is in place,
  // and the time the frame that reads it takes. A 0 made a 1: tile 0 becomes 1, tile 10 becomes
  // 11, each one of the game's.
  std::string changed = map;
  changed[changed.find('0')] = '1';
  std::vector<double> frameCounts, reads;
  for (int save = 0; save < 9; ++save) {
    std::ofstream(fs::path(scratch) / "map.csv.saving", std::ios::binary)
        << (save % 2 == 0 ? changed : map);
    fs::rename(fs::path(scratch) / "map.csv.saving", fs::path(scratch) / "map.csv");
    int frames = 1;
    for (; frames <= 600; ++frames) {
      PresentFrame();
      const auto start = Clock::now();
      const bool reloaded = level.LookForSave();
      const double took = NanosSince(start);
      if (reloaded) {
        reads.push_back(took);
        break;
      }
    }
    if (frames > 600) {
      std::printf("a save of map.csv was not seen in 600 frames\n");
      return 1;
    }
    frameCounts.push_back(frames);
  }
  fs::current_path(game);
  fs::remove_all(scratch);
  const auto [fewest, most] = std::minmax_element(frameCounts.begin(), frameCounts.end());
  std::printf(
      "a save of map.csv, renamed over it:   in place after %.0f to %.0f frames (%.0f to "
      "%.0f ms at 60 a second); the frame that reads it takes %.2f ms more (the median "
      "of 9 saves)\n",
      *fewest, *most, *fewest * 1000 / 60, *most * 1000 / 60, Median(reads) / 1e6);
  EndPlatform();
  return 0;
}
