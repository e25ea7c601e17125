// The hit test at the edges of its band and of the score's range.
#include <gtest/gtest.h>

#include <limits>

#include "play/play_state.h"
#include "play/shot_and_enemy.h"

namespace {

struct HitCase {
  const char* name;
  int shotX, shotY;
  bool hits;
};

class HitTestCases : public testing::Test {
 protected:
  void SetUp() override {
    ClearPlayState();
    StoreStartingValues();  // the enemy at (1200, 850)
  }
};

TEST_F(HitTestCases, BandIsShotX1181To1229AndShotY851To879) {
  // Each edge is tried one pixel inside and one outside, the other coordinate held within the
  // band. From the enemy's (1200, 850) the band runs 19 left to 29 right, and 1 to 29 below.
  const HitCase cases[] = {
      {"left edge", 1181, 860, true},   {"just left of it", 1180, 860, false},
      {"right edge", 1229, 860, true},  {"just right of it", 1230, 860, false},
      {"top edge", 1200, 851, true},    {"just above", 1200, 850, false},
      {"bottom edge", 1200, 879, true}, {"just below", 1200, 880, false},
  };
  for (const HitCase& c : cases) {
    // A hit clears shotActive, so the shot is armed again for each case; SetUp does not run
    // between cases.
    shotActive = true;
    shotX = c.shotX;
    shotY = c.shotY;
    score = 0;
    HitTest();
    EXPECT_EQ(score, c.hits ? 100 : 0) << c.name;
    EXPECT_EQ(shotActive, !c.hits) << c.name;
  }
}

TEST_F(HitTestCases, ScoreStopsAtTheLargestThereIs) {
  constexpr int32_t largest = std::numeric_limits<int32_t>::max();
  // A hit adds 100: from largest - 100 it lands exactly on the limit, while from largest - 99 it
  // would pass it by one and is held there.
  const std::pair<int32_t, int32_t> cases[] = {
      {largest - 147, largest - 47}, {largest - 100, largest}, {largest - 99, largest},
      {largest, largest}};
  for (auto [before, after] : cases) {
    shotActive = true;
    shotX = 1200;
    shotY = 860;
    score = before;
    HitTest();
    EXPECT_EQ(score, after) << before;
  }
}

}  // namespace
