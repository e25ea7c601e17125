// Genuine runs: see genuine_runs.h.
#include "board/bench/genuine_runs.h"

#include <random>
#include <set>
#include <stdexcept>

#include "files/sha256.h"
#include "files/whole_file.h"
#include "play/keys.h"
#include "runs/run_file.h"
#include "stage/collision_map.h"
#include "stage/level_file.h"
#include "tools/level/solve.h"

namespace {

// Makes different winning runs of one level by varying a solved route. Both level files are read
// whole, and their bytes are hashed into each run; the collision file also gives the ground, which
// is solved once, before the first run is made. Each run starts from a fresh copy of that route,
// so key presses do not pile up from one run to the next.
std::string ReadFile(const std::string& path) {
  std::string bytes;
  FileError error;
  if (!ReadWholeFile(path, bytes, error))
    throw std::runtime_error(path + ": " + error.failure + ": " + error.reason);
  return bytes;
}

}  // namespace

std::vector<std::string> GenuineRuns(const std::string& folder, int count, uint64_t seed) {
  const std::string mapBytes = ReadFile(folder + "/map.csv");
  const std::string collisionBytes = ReadFile(folder + "/collision.csv");
  LevelFileReader reader(1);
  reader.Take(collisionBytes);
  reader.Finish();
  if (reader.problemCount() > 0) throw std::runtime_error(folder + "/collision.csv is damaged");
  const CollisionMap ground(reader.numbers());
  const SolveResult solved = SolveLevel(ground);
  if (solved.answer != SolveAnswer::Winnable)
    throw std::runtime_error(folder + ": the level cannot be won, so it has no winning runs");

  const uint8_t space = KeySet{GameKey::Space}.Bits();
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<size_t> frame(0, solved.route.size() - 1);
  std::uniform_int_distribution<int> presses(2, 8);
  std::set<std::string> made;
  std::vector<std::string> runs;
  while (static_cast<int>(runs.size()) < count) {
    std::vector<uint8_t> route = solved.route;
    // The bit is added to the keys the frame already holds, so the route's own keys stay. A frame
    // can be drawn twice, so 8 draws may change fewer than 8 frames.
    for (int i = presses(random); i > 0; --i) route[frame(random)] |= space;
    std::string text =
        WriteRun(RouteRun(ground, route, Sha256Hex(mapBytes), Sha256Hex(collisionBytes)));
    // A text made before is dropped and does not count towards `count`; the loop draws again.
    if (made.insert(Sha256Hex(text)).second) runs.push_back(std::move(text));
  }
  return runs;
}
