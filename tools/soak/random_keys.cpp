// The soak's random keys.
#include "tools/soak/random_keys.h"

#include "play/play_state.h"

uint64_t SplitMix64::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t SplitMix64::Below(uint64_t n) {
  // The modulo's bias is below 2^-50 for the small n used here.
  return Next() % n;
}

bool SplitMix64::Chance(double probability) {
  return static_cast<double>(Next() >> 11) * 0x1.0p-53 < probability;
}

namespace {

// How a screen is played: the chance of each key being held in a run (in the order of
// GameKeys: Enter Space Escape Left Right B) and the longest run.
struct Profile {
  double chance[6];
  int64_t longestRun;
};

// The title and end screens: their key comes up after a few seconds; the others do nothing
// there but are pressed all the same.
constexpr Profile Menu = {{0.25, 0.25, 0.2, 0.2, 0.2, 0.2}, 20};
// Play: mostly running right, now and then jumping and firing; both arrows together (which
// keeps the player still, at the enemy too) often enough for losses by contact; Escape rarely,
// so that most games end on the level.
constexpr Profile Playing = {{0.05, 0.4, 0.004, 0.3, 0.7, 0.25}, 40};
// The Reset frame, which reads no key; Escape is left out for the Escape check.
constexpr Profile Resetting = {{0.2, 0.2, 0.0, 0.2, 0.2, 0.2}, 1};

const Profile& ProfileOf(int32_t gameState) {
  switch (gameState) {
    case Play:
      return Playing;
    case Reset:
      return Resetting;
    default:
      return Menu;
  }
}

}  // namespace

void RandomKeys::StartRun(int32_t gameState) {
  const Profile& profile = ProfileOf(gameState);
  keys_ = {};
  for (int i = 0; i < GameKeyCount; ++i)
    if (random_.Chance(profile.chance[i])) keys_ = keys_.With(GameKeys[i]);
  framesLeft_ = 1 + static_cast<int64_t>(random_.Below(static_cast<uint64_t>(profile.longestRun)));
  screen_ = gameState;
}

// Both arrows held keep a player on the ground where it is, so a player that stops at the
// enemy loses hit points frame after frame. Walking by, it touches for one frame only, and
// random runs alone would hardly ever lose a game by contact.
void RandomKeys::StandStill() {
  keys_ = {GameKey::Left, GameKey::Right};
  if (random_.Chance(0.5)) keys_ = keys_.With(GameKey::Space);
  framesLeft_ = 5 + static_cast<int64_t>(random_.Below(16));  // five frames of contact lose
}

// A player who falls out of the level loses at once, so random runs alone would end nearly
// every game in the first pit and never see the rest of the level, the enemy or the goal. At
// the end of the ground the player mostly jumps, running on, as a player would.
void RandomKeys::JumpTheGap() {
  keys_ = {GameKey::Right, GameKey::B};
  if (random_.Chance(0.3)) keys_ = keys_.With(GameKey::Space);
  framesLeft_ = 20 + static_cast<int64_t>(random_.Below(10));  // most of the jump
}

KeySet RandomKeys::Next(int32_t gameState, bool atEnemy, bool atEdge) {
  if (framesLeft_ == 0 || gameState != screen_) StartRun(gameState);
  if (gameState == Play && atEnemy && !wasAtEnemy_ && random_.Chance(0.5)) StandStill();
  if (gameState == Play && atEdge && !wasAtEdge_ && random_.Chance(0.9)) JumpTheGap();
  wasAtEnemy_ = atEnemy;
  wasAtEdge_ = atEdge;
  --framesLeft_;
  return keys_;
}
