// The landing test: where a player lands, where it starts to fall, and what passes through.
#include <gtest/gtest.h>

#include <memory>

#include "platform/headless/headless.h"
#include "play/movement.h"
#include "play/play_state.h"
#include "stage/collision_map.h"
#include "support/test_folder.h"

namespace {

using Rows = std::vector<std::string>;

// A level of solid ground from row 22 down, with the given columns open all the way down.
Rows Ground22(std::initializer_list<int> openColumns = {}) {
  Rows rows = FlatLevel(22);
  for (int column : openColumns)
    for (int row = 22; row < LevelRows; ++row) rows[row][column] = '.';
  return rows;
}

// Solid from row 22 down only in columns [first, last].
Rows Ground22Between(int first, int last) {
  Rows rows = FlatLevel(LevelRows);
  for (int row = 22; row < LevelRows; ++row)
    for (int column = first; column <= last; ++column) rows[row][column] = '#';
  return rows;
}

class Landing : public testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    ClearPlayState();
    StoreStartingValues();
  }

  const CollisionMap& Level(const Rows& rows) {
    folder_.Write("collision.csv", CollisionCsv(rows));
    CollisionMap::CutMarks();
    map_ = std::make_unique<CollisionMap>(
        LoadLevelFile(CollisionLevelFile.name, CollisionLevelFile.maxValue));
    return *map_;
  }

  // Puts the player at (x, y) with its last vertical step y - previousY.
  static void Place(int x, int y, int previousY, bool inTheAir, int scroll = 0) {
    playerX = x;
    playerY = y;
    prevY = previousY;
    airborne = inTheAir;
    scrollX = scroll;
  }

  // The landing test as the play frame calls it, on the play state's player.
  static void Land(const CollisionMap& level) {
    level.CheckLanding(scrollX, playerX, playerY, prevY, airborne);
  }

  TestFolder folder_;
  std::unique_ptr<CollisionMap> map_;
};

struct Step {
  const char* name;
  int y, previousY;
  bool inTheAir;
  int afterY, afterPreviousY;
  bool afterInTheAir;
};

// On flat ground whose top is at y = 880, where a standing player has playerY 830.
TEST_F(Landing, OnFlatGround) {
  const Step steps[] = {
      {"one pixel into the top lands", 831, 820, true, 830, 830, false},
      {"sixteen pixels into the top lands", 846, 830, true, 830, 830, false},
      {"seventeen pixels into the top passes", 847, 829, true, 847, 829, true},
      {"exactly on the top is not landed yet", 830, 812, true, 830, 812, true},
      {"moving up is never landed", 835, 840, true, 835, 840, true},
      {"standing still changes nothing", 830, 830, false, 830, 830, false},
      {"a first frame with prevY below 840 lands", 840, 0, false, 830, 830, false},
      {"a first frame with prevY at 840 stays 10 deep", 840, 840, false, 840, 840, false},
      {"a block carries only on its top face", 875, 860, true, 875, 860, true},
  };
  const CollisionMap& level = Level(Ground22());
  for (const Step& step : steps) {
    Place(300, step.y, step.previousY, step.inTheAir);
    Land(level);
    EXPECT_EQ(playerY, step.afterY) << step.name;
    EXPECT_EQ(prevY, step.afterPreviousY) << step.name;
    EXPECT_EQ(airborne, step.afterInTheAir) << step.name;
  }
}

TEST_F(Landing, SecondTestChangesNothing) {
  const CollisionMap& level = Level(Ground22());
  Place(300, 840, 820, true);
  Land(level);
  Land(level);
  EXPECT_EQ(playerY, 830);
  EXPECT_EQ(prevY, 830);
  EXPECT_FALSE(airborne);
}

// Where a player standing on the ground (playerY 830) is set falling, x by x.
struct FallCase {
  const char* name;
  Rows level;
  int fromX, toX, scroll;
  bool (*falls)(int x);
};

TEST_F(Landing, WhereTheGroundEnds) {
  const FallCase cases[] = {
      {"a one-cell gap never starts a fall", Ground22({10}), 300, 600, 0,
       [](int) { return false; }},
      {"a two-cell gap catches a box whose left edge is 0 to 19 into it", Ground22({10, 11}), 300,
       600, 0, [](int x) { return x - 30 >= 400 && x - 30 <= 419; }},
      {"the scroll moves the gap", Ground22({10, 11}), 0, 200, -400,
       [](int x) { return x - 30 + 400 >= 400 && x - 30 + 400 <= 419; }},
      {"walking right off a ledge: once the whole box is past it", Ground22Between(0, 20), 700,
       1000, 0, [](int x) { return x - 30 >= 840; }},
      {"walking left off a ledge: a right edge on the ledge's side still stands",
       Ground22Between(30, 143), 1000, 1300, 0, [](int x) { return x + 30 < 1200; }},
  };
  for (const FallCase& fall : cases) {
    const CollisionMap& level = Level(fall.level);
    for (int x = fall.fromX; x <= fall.toX; ++x) {
      Place(x, 830, 830, false, fall.scroll);
      Land(level);
      ASSERT_EQ(airborne, fall.falls(x)) << fall.name << ", x " << x;
      ASSERT_EQ(playerY, 830) << fall.name << ", x " << x;
    }
  }
}

TEST_F(Landing, SingleCellPerchSetsThePlayerInTheAirEveryFrame) {
  const CollisionMap& level = Level(Ground22Between(20, 20));
  // The box's left edge 20 to 39 pixels into column 19: its feet are over columns 19 and 21.
  Place(815, 830, 830, false);
  Land(level);
  EXPECT_TRUE(airborne);
  // The next airborne step moves it 2 down, and the test lands it and lifts it again.
  Place(815, 832, 830, true);
  Land(level);
  EXPECT_EQ(playerY, 830);
  EXPECT_EQ(prevY, 830);
  EXPECT_TRUE(airborne);
  // With its left edge over the cell itself it simply stands.
  Place(830, 830, 830, false);
  Land(level);
  EXPECT_FALSE(airborne);
}

TEST_F(Landing, HighUpNothingHappens) {
  Rows rows = FlatLevel(LevelRows);          // all open...
  rows[0] = std::string(LevelColumns, '#');  // ...but for a solid top row
  const CollisionMap& level = Level(rows);
  Place(300, -40, -50, true);  // bottom edge 10 into row 0: never landed
  Land(level);
  EXPECT_EQ(playerY, -40);
  EXPECT_TRUE(airborne);
  Place(300, 10, 10, false);  // at 10 or less not even the ground test runs
  Land(level);
  EXPECT_FALSE(airborne);
  Place(300, 11, 11, false);
  Land(level);
  EXPECT_TRUE(airborne);
}

TEST_F(Landing, CellsWithoutValueAreNeitherSolidNorOpen) {
  Rows rows = FlatLevel(23);
  rows[22] = std::string(10, '.');  // row 22 has values in columns 0 to 9 only
  const CollisionMap& level = Level(rows);
  ASSERT_EQ(level.At(20, 22), 0);
  Place(600, 830, 830, false);  // feet over cells without value: no fall
  Land(level);
  EXPECT_FALSE(airborne);
  Place(600, 871, 860, true);  // row 23 has cells without value above it: no landing
  Land(level);
  EXPECT_EQ(playerY, 871);
  EXPECT_TRUE(airborne);
}

TEST_F(Landing, BelowTheLevelThereIsNothing) {
  const CollisionMap& level = Level(Ground22({10, 11}));
  for (int y : {1040, 1100, 5000, 100000}) {
    Place(440, y, y - 18, true);
    Land(level);
    EXPECT_EQ(playerY, y);
    EXPECT_TRUE(airborne);
    Place(440, y, y, false);
    Land(level);
    EXPECT_FALSE(airborne) << "cells below the level are not open";
  }
}

// Jumps and falls made of the play frame's own steps, from ground at row 3 (top y = 120) to
// ground lower down; the player is moved sideways off its take-off ground once in the air.
class Drop : public Landing {
 protected:
  // Whether a player leaving the take-off ground (jumping, or walking off at rest) lands on a
  // ground top `depth` pixels lower, or on one `-depth` pixels higher.
  bool LandsAt(int depth, bool jump) {
    Rows rows = FlatLevel(LevelRows);
    for (int column = 0; column < 3; ++column) rows[3][column] = '#';  // take-off ground
    const int row = 3 + depth / 40;
    for (int column = 10; column < LevelColumns; ++column) rows[row][column] = '#';
    const CollisionMap& level = Level(rows);
    Place(60, 70, 70, false);
    if (jump) JumpStart();
    playerX = 800;  // over the other ground, far from the take-off ground
    for (int frame = 0; frame < 400 && playerY < 1200; ++frame) {
      if (airborne) AirborneStep();
      Land(level);
      if (!airborne) return playerY == row * 40 - 50;
    }
    return false;
  }
};

TEST_F(Drop, FallSpeedCapPassesSomeDepths) {
  // The fall speed cap is 18 and the landing window 16: where a step ends 0 or 1 pixel above
  // a top and the next is 18 (or 0 above and 17), that top is passed.
  for (int depth = 40; depth <= 920; depth += 40) {
    const bool jumpPasses = depth == 200 || depth == 560 || depth == 920;
    const bool fallPasses = depth == 360 || depth == 720;
    EXPECT_EQ(LandsAt(depth, true), !jumpPasses) << "jump, depth " << depth;
    if (depth <= 880) {
      EXPECT_EQ(LandsAt(depth, false), !fallPasses) << "fall, depth " << depth;
    }
  }
}

TEST_F(Drop, JumpReachesFourCellsHigherButNotFive) {
  // Take off from row 8 (top 320) with a platform k cells higher over columns 10 and on.
  for (int k = 1; k <= 5; ++k) {
    Rows rows = FlatLevel(LevelRows);
    for (int column = 0; column < 3; ++column) rows[8][column] = '#';
    for (int column = 10; column < LevelColumns; ++column) rows[8 - k][column] = '#';
    const CollisionMap& level = Level(rows);
    Place(60, 270, 270, false);
    JumpStart();
    playerX = 800;
    bool landed = false;
    for (int frame = 0; frame < 60 && !landed; ++frame) {
      AirborneStep();
      Land(level);
      landed = !airborne;
    }
    EXPECT_EQ(landed, k <= 4) << k << " cells higher";
    if (landed) {
      EXPECT_EQ(playerY, (8 - k) * 40 - 50);
    }
  }
}

}  // namespace
