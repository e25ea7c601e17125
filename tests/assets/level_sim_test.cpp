// The generator's movement model: the heights the hero lands on, the depths it falls through,
// and running into pits, each checked as a table of cases.
#include <gtest/gtest.h>

#include "level_sim.h"
#include "level_test_support.h"

namespace {

// Standing on flat ground on row 22 at level x 1000, prevY settled.
HeroState StandingOn(int row, int x = 1000) {
  HeroState hero;
  hero.x = x;
  hero.y = hero.prevY = 40 * row - 50;
  return hero;
}

// Frames until the hero is standing again (airborne clear), or -1 within `limit` frames.
int FramesToLand(const LevelGrid& level, HeroState hero, bool jump, int limit = 200) {
  for (int frame = 1; frame <= limit; ++frame) {
    StepRight(level, hero, jump && frame == 1);
    if (!hero.airborne) return frame;
  }
  return -1;
}

TEST(LevelSim, FirstFrameSetsTheHeroOnTheStartGround) {
  const LevelGrid level = MakeLevel({{0, 143, 22}});
  HeroState hero;  // x 100, y 840, prevY 0 as at program start
  EXPECT_EQ(StepRight(level, hero, false), FrameResult::Playing);
  EXPECT_EQ(hero.y, 830);
  EXPECT_FALSE(hero.airborne);
}

TEST(LevelSim, AJumpOnFlatGroundLastsTwentySixFrames) {
  const LevelGrid level = MakeLevel({{0, 143, 22}});
  HeroState hero = StandingOn(22);
  EXPECT_EQ(FramesToLand(level, hero, true), 26);
}

TEST(LevelSim, JumpsReachLedgesUpToFourCellsHigher) {
  struct Case {
    int cellsUp;
    bool lands;
  };
  const Case cases[] = {{1, true}, {2, true}, {3, true}, {4, true}, {5, false}};
  for (const Case& c : cases) {
    // A wide ledge over the whole run, so only the height matters.
    LevelGrid level = MakeLevel({{0, 143, 22}});
    AddPlatform(level, 0, 143, 22 - c.cellsUp);
    HeroState hero = StandingOn(22);
    for (int frame = 0; frame < 60; ++frame) StepRight(level, hero, frame == 0);
    EXPECT_EQ(hero.y == 40 * (22 - c.cellsUp) - 50, c.lands) << c.cellsUp << " cells up";
  }
}

TEST(LevelSim, DropsLandExceptAtTheDepthsThatTheFallSpeedSkips) {
  // Standing on a ledge over lower ground that runs on to the right.
  struct Case {
    int depth;  // pixels from the ledge's top down to the lower ground's top
    bool jump;  // jump off the ledge, or run off it
    bool lands;
  };
  const Case cases[] = {
      {40, false, true},  {80, false, true},  {120, false, true}, {160, false, true},
      {200, false, true}, {360, false, false}, {40, true, true},  {120, true, true},
      {160, true, true},  {200, true, false}, {240, true, true},
  };
  for (const Case& c : cases) {
    const int lowTop = 25;
    const int ledgeTop = lowTop - c.depth / 40;
    LevelGrid level = MakeLevel({{0, 143, lowTop}});
    AddPlatform(level, 0, 24, ledgeTop);  // the ledge ends at level x 1000
    HeroState hero = StandingOn(ledgeTop, 960);
    bool landedLow = false;
    for (int frame = 0; frame < 120 && !landedLow; ++frame) {
      StepRight(level, hero, c.jump && frame == 0);
      landedLow = !hero.airborne && hero.y == 40 * lowTop - 50;
    }
    EXPECT_EQ(landedLow, c.lands) << c.depth << " px, " << (c.jump ? "jumping" : "running");
  }
}

TEST(LevelSim, RunningIntoAPitLosesOnlyWhenItIsThreeCellsOrWider) {
  struct Case {
    int width;
    FrameResult result;
  };
  const Case cases[] = {{1, FrameResult::Playing}, {2, FrameResult::Playing}, {3, FrameResult::Lost}, {5, FrameResult::Lost}};
  for (const Case& c : cases) {
    const LevelGrid level = MakeLevel({{0, 29, 22}, {30 + c.width, 143, 22}});
    EXPECT_EQ(RunRight(level, StandingOn(22, 1150), 150), c.result) << c.width << " cells";
  }
}

TEST(LevelSim, HoldingRightOnFlatGroundWinsInFrame549) {
  const LevelGrid level = MakeLevel({{0, 143, 22}});
  HeroState hero;
  for (int frame = 1; frame < FramesToGoal; ++frame) ASSERT_EQ(StepRight(level, hero, false), FrameResult::Playing) << frame;
  EXPECT_EQ(StepRight(level, hero, false), FrameResult::Won);
}

TEST(LevelSim, TheRouteSearchJumpsOncePerPitAndFindsNoneOverAGapTooWide) {
  struct Case {
    int pitWidth;
    bool winnable;
  };
  const Case cases[] = {{4, true}, {7, true}, {8, false}};
  for (const Case& c : cases) {
    const LevelGrid level = MakeLevel({{0, 39, 22}, {40 + c.pitWidth, 143, 22}});
    const auto route = FindWinningRoute(level);
    ASSERT_EQ(route.has_value(), c.winnable) << c.pitWidth << " cells";
    if (route) {
      EXPECT_EQ(route->size(), 1u);
    }
  }
}

TEST(LevelSim, RouteAsReplayCountsEveryPlayFrame) {
  const std::string script = RouteAsReplay({3, 10}, 12);
  EXPECT_EQ(script, "-\nEnter\nRight *2\nRight B\nRight *6\nRight B\nRight *2\n");
}

}  // namespace
