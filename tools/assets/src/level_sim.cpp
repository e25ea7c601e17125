// The movement rules of a play frame, with the right arrow held, and a search over when to
// press B.
#include "level_sim.h"

#include <map>
#include <tuple>

namespace {
constexpr int MoveSpeed = 10, Gravity = 2, JumpPower = 25, FallCap = 18;
constexpr int GoalX = 5590;   // the hero's level x in the frame that reaches the goal
constexpr int FallLine = 980;  // a right-arrow frame that starts this low loses

bool Solid(const LevelGrid& level, int column, int row) { return level.Solid(column, row); }
bool Open(const LevelGrid& level, int column, int row) {
  // Below the grid counts as open: the hero falls out of the level there.
  if (row >= LevelRows) return true;
  return column >= 0 && column < LevelColumns && row >= 0 && !level.solid[column][row];
}

// The landing test: stop a downward step on a solid top, or start a fall where the ground
// ends under the hero.
void CheckLanding(const LevelGrid& level, HeroState& hero) {
  const int left = hero.x - 30, right = hero.x + 30, top = hero.y - 50, bottom = hero.y + 50;
  const int dy = hero.y - hero.prevY;
  const int lc = left / 40, rc = right / 40, tr = top / 40, br = bottom / 40;
  if (tr < 0 || br < 0) return;
  for (int r = tr; r <= br; ++r)
    for (int c = lc; c <= rc; ++c) {
      if (!Solid(level, c, r)) continue;
      if (!(left <= 40 * c + 40 && 40 * c <= right && top <= 40 * r + 40 && 40 * r <= bottom)) continue;
      if (!(bottom - 40 * r > 0 && bottom - 40 * r <= 16)) continue;
      if (!Open(level, c, r - 1) || dy <= 0) continue;
      hero.y = 40 * r - 50;
      hero.prevY = hero.y;
      hero.airborne = false;
    }
  const int foot = (hero.y + 50) / 40;
  if (!hero.airborne && Open(level, lc, foot) && Open(level, rc, foot)) hero.airborne = true;
}
}  // namespace

FrameResult StepRight(const LevelGrid& level, HeroState& hero, bool jumpKey) {
  // The right-arrow step with its goal and fall tests comes first in the frame.
  hero.x += MoveSpeed;
  FrameResult result = FrameResult::Playing;
  if (hero.x >= GoalX) result = FrameResult::Won;
  if (hero.y >= FallLine) result = FrameResult::Lost;
  if (jumpKey && !hero.airborne) {
    hero.airborne = true;
    hero.prevY = hero.y;
    hero.y -= JumpPower;
  }
  if (hero.airborne) {
    int v = hero.y - hero.prevY + Gravity;
    if (v > FallCap) v = FallCap;
    hero.prevY = hero.y;
    hero.y += v;
  }
  CheckLanding(level, hero);
  return result;
}

FrameResult RunRight(const LevelGrid& level, HeroState hero, int frames) {
  for (int i = 0; i < frames; ++i) {
    const FrameResult result = StepRight(level, hero, false);
    if (result != FrameResult::Playing) return result;
  }
  return FrameResult::Playing;
}

std::optional<std::vector<int>> FindWinningRoute(const LevelGrid& level) {
  // Every frame moves the hero 10 pixels, so the states of one frame differ only in height
  // and speed; keep, for each, the route with the fewest jumps that reaches it.
  using Key = std::tuple<int, int, bool>;  // y, prevY, airborne
  struct Reached {
    HeroState hero;
    std::vector<int> jumps;
  };
  std::map<Key, Reached> states;
  states[{840, 0, false}] = {HeroState{}, {}};
  for (int frame = 1; frame <= FramesToGoal + 1; ++frame) {
    std::map<Key, Reached> next;
    std::optional<std::vector<int>> best;  // the winning route with the fewest jumps
    for (const auto& [key, reached] : states)
      for (bool jump : {false, true}) {
        if (jump && reached.hero.airborne) continue;  // B does nothing in the air
        HeroState hero = reached.hero;
        const FrameResult result = StepRight(level, hero, jump);
        std::vector<int> jumps = reached.jumps;
        if (jump) jumps.push_back(frame);
        if (result == FrameResult::Won) {
          if (!best || best->size() > jumps.size()) best = jumps;
          continue;
        }
        if (result == FrameResult::Lost || hero.y > 2000) continue;
        const Key nextKey{hero.y, hero.prevY, hero.airborne};
        auto it = next.find(nextKey);
        if (it == next.end() || it->second.jumps.size() > jumps.size()) next[nextKey] = {hero, jumps};
      }
    if (best) return best;
    states = std::move(next);
  }
  return std::nullopt;
}

std::string RouteAsReplay(const std::vector<int>& jumpFrames, int totalFrames) {
  std::string out = "-\nEnter\n";  // the Reset frame, then the title
  int frame = 1;
  for (int jump : jumpFrames) {
    if (jump > frame) out += "Right *" + std::to_string(jump - frame) + "\n";
    out += "Right B\n";
    frame = jump + 1;
  }
  if (totalFrames >= frame) out += "Right *" + std::to_string(totalFrames - frame + 1) + "\n";
  return out;
}
