// tessarun-level solve's search: a table of small levels with their right answers (a win whose
// route the replay tool verifies and that is as fast as holding Right where that wins; a gap
// too wide, a wall too high, a pit right after the start; a level that can only be won by
// stepping back left), the same answers with the search ordered by other estimates, the search
// ended by its time and by its room, and the shipped level.
#include "tools/level/solve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "files/sha256.h"
#include "play/play_state.h"
#include "runs/key_line.h"
#include "runs/run_file.h"
#include "stage/collision_map.h"
#include "support/test_folder.h"
#include "tools/replay/replay.h"
#include "tools/replay/verify.h"

namespace {

// The ground of the working directory's collision.csv, as the solver reads it: no marks cut.
CollisionMap GroundHere() {
  return CollisionMap(LoadLevelFile(CollisionLevelFile.name, CollisionLevelFile.maxValue));
}

// A level drawn as rows of '#' (solid) and '.' (open), all open to begin with.
struct Sketch {
  std::vector<std::string> rows =
      std::vector<std::string>(LevelRows, std::string(LevelColumns, '.'));

  // Solid ground from `row` down to the level's bottom, columns `from` to `to`.
  Sketch& Ground(int row, int from, int to) {
    for (int r = row; r < LevelRows; ++r) Ledge(r, from, to);
    return *this;
  }
  // One row of solid cells, columns `from` to `to`.
  Sketch& Ledge(int row, int from, int to) {
    for (int column = from; column <= to; ++column) rows[row][column] = '#';
    return *this;
  }
  Sketch& Open(int row, int from, int to) {
    for (int r = row; r < LevelRows; ++r)
      for (int column = from; column <= to; ++column) rows[r][column] = '.';
    return *this;
  }
};

constexpr int Floor = 23;  // the row the shipped level's ground starts at

void WriteLevel(const TestFolder& folder, const Sketch& sketch) {
  std::vector<std::string> tiles = sketch.rows;
  for (std::string& row : tiles)
    for (char& cell : row) cell = cell == '#' ? '1' : '0';
  folder.Write("map.csv", MapCsv(tiles));
  folder.Write("collision.csv", CollisionCsv(sketch.rows));
}

// The frames of play a script of keys takes to win on the folder's level, played by the real
// game headless (the replay tool); 0 when it does not win.
int64_t FramesToWin(const std::string& playKeys) {
  std::string error;
  const auto script = ParseReplayScript("-\nEnter\n" + playKeys, error);
  EXPECT_TRUE(script) << error;
  int64_t played = 0, won = 0;
  ReplayWatch watch;
  int32_t screen = Reset;
  watch.onFrameEnd = [&](int64_t) {
    if (screen == Play) ++played;
    if (screen == Play && gameState == Win && won == 0) won = played;
    screen = gameState;
  };
  std::FILE* out = std::fopen("/dev/null", "w");
  RunReplay(*script, out, watch);
  std::fclose(out);
  return won;
}

// The level x the hero's centre reaches at most while in play, the keys given, played by the
// real game headless.
int32_t FarthestX(const std::string& playKeys) {
  std::string error;
  const auto script = ParseReplayScript("-\nEnter\n" + playKeys, error);
  EXPECT_TRUE(script) << error;
  int32_t farthest = 0;
  ReplayWatch watch;
  watch.onFrameEnd = [&](int64_t) {
    if (gameState == Play) farthest = std::max(farthest, playerX - scrollX);
  };
  std::FILE* out = std::fopen("/dev/null", "w");
  RunReplay(*script, out, watch);
  std::fclose(out);
  return farthest;
}

bool HoldsLeft(const std::vector<uint8_t>& route) {
  return std::any_of(route.begin(), route.end(),
                     [](uint8_t keys) { return KeySet::FromBits(keys).Has(GameKey::Left); });
}

// The route as solve writes it, verified by the replay tool's --verify in the folder's level.
std::string VerifyRoute(const CollisionMap& ground, const SolveResult& result, bool& verified) {
  const Run run = RouteRun(ground, result.route, Sha256Hex(ReadFile("map.csv")),
                           Sha256Hex(ReadFile("collision.csv")));
  return VerifyRunText("route.run", WriteRun(run), verified);
}

struct LevelCase {
  const char* name;
  Sketch level;
  SolveAnswer answer;
  bool needsLeft;  // a won route must step back left
};

// Right held throughout: how a flat stretch of the level is run.
const std::string HoldRight = "Right *2000\n";

std::vector<LevelCase> Cases() {
  return {
      {"flat ground", Sketch().Ground(Floor, 0, 143), SolveAnswer::Winnable, false},
      // A jump rises 169 pixels and, at 10 pixels a frame, crosses about 300.
      {"a gap of three cells", Sketch().Ground(Floor, 0, 143).Open(0, 30, 32),
       SolveAnswer::Winnable, false},
      {"a gap too wide: twelve cells", Sketch().Ground(Floor, 0, 143).Open(0, 30, 41),
       SolveAnswer::NotWinnable, false},
      // Beyond the wall the ground is a ledge at its top over nothing: walking through the
      // wall (the hero passes through solid cells from the side) drops him out of the level.
      {"a wall of three cells",
       Sketch().Ground(Floor, 0, 40).Ground(Floor - 3, 41, 41).Ledge(Floor - 3, 42, 143),
       SolveAnswer::Winnable, false},
      {"a wall too high: five cells",
       Sketch().Ground(Floor, 0, 40).Ground(Floor - 5, 41, 41).Ledge(Floor - 5, 42, 143),
       SolveAnswer::NotWinnable, false},
      {"a pit right after the start", Sketch().Ground(Floor, 0, 3), SolveAnswer::NotWinnable,
       false},
      // The far side of a pit too wide to jump from the floor is reached from a high ledge,
      // which steps rising to the left lead up to: each step is found only by going back.
      {"a climb back left to a ledge over a pit",
       Sketch()
           .Ground(Floor, 0, 60)
           .Ground(Floor, 73, 143)
           .Ledge(Floor - 3, 50, 53)
           .Ledge(Floor - 6, 44, 47)
           .Ledge(Floor - 9, 38, 41)
           .Ledge(Floor - 12, 20, 60),
       SolveAnswer::Winnable, true},
      {"the same without its lowest step",
       Sketch()
           .Ground(Floor, 0, 60)
           .Ground(Floor, 73, 143)
           .Ledge(Floor - 6, 44, 47)
           .Ledge(Floor - 9, 38, 41)
           .Ledge(Floor - 12, 20, 60),
       SolveAnswer::NotWinnable, false},
  };
}

TEST(Solve, SmallLevelsGetTheRightAnswer) {
  for (const LevelCase& level : Cases()) {
    SCOPED_TRACE(level.name);
    TestFolder folder;
    WriteLevel(folder, level.level);
    const CollisionMap ground = GroundHere();
    const SolveResult result = SolveLevel(ground);
    ASSERT_EQ(result.answer, level.answer);
    EXPECT_GT(result.statesVisited, 0);
    EXPECT_GE(result.framesSimulated, result.statesVisited - 1);
    if (level.answer == SolveAnswer::Winnable) {
      EXPECT_EQ(result.result.end, RunEnd::Won);
      EXPECT_EQ(static_cast<int64_t>(result.route.size()), result.result.playFrames);
      bool verified = false;
      EXPECT_EQ(VerifyRoute(ground, result, verified),
                "route.run: " + RunResultText(result.result));
      EXPECT_TRUE(verified);
      EXPECT_EQ(HoldsLeft(result.route), level.needsLeft);
      // No slower than Right held, wherever that wins.
      if (const int64_t held = FramesToWin(HoldRight); held > 0) {
        EXPECT_EQ(result.result.playFrames, held);
      }
      EXPECT_EQ(result.routePlaces.size(), result.route.size() + 1);
    } else {
      // Nothing found past the farthest place named; Right and B held reach no farther.
      EXPECT_GE(result.farthestX, FarthestX(HoldRight));
      EXPECT_GE(result.farthestX, FarthestX("Right B *2000\n"));
      EXPECT_LT(result.farthestX, 144 * 40);
      EXPECT_TRUE(result.route.empty());
    }
  }
}

// Estimates the search can be given in place of its own. Neither says more than the frames a
// state still needs; the second falls by hundreds in the frame the hero steps into an odd
// column of the level, and rises again in the next even one.
int32_t NoEstimate() { return 0; }
int32_t OwnEstimateInEvenColumns() { return HeroLevelX() / 40 % 2 == 0 ? FramesToGoAtLeast() : 0; }

TEST(Solve, TheAnswersDoNotRestOnTheEstimate) {
  // Whatever the order, every state play can reach is seen before "not winnable", and the
  // fastest win is as fast.
  const struct {
    const char* name;
    FramesToGoEstimate estimate;
  } estimates[] = {{"no estimate", NoEstimate},
                   {"the search's own in even columns only", OwnEstimateInEvenColumns}};
  for (const LevelCase& level : Cases()) {
    TestFolder folder;
    WriteLevel(folder, level.level);
    const CollisionMap ground = GroundHere();
    const SolveResult own = SolveLevel(ground);
    for (const auto& [name, estimate] : estimates) {
      SCOPED_TRACE(std::string(level.name) + ", " + name);
      const SolveResult result = SolveLevel(ground, {}, estimate);
      ASSERT_EQ(result.answer, level.answer);
      EXPECT_EQ(result.result.playFrames, own.result.playFrames);
      if (level.answer == SolveAnswer::Winnable) {
        EXPECT_EQ(result.result.end, RunEnd::Won);
        EXPECT_EQ(static_cast<int64_t>(result.route.size()), result.result.playFrames);
      } else {
        EXPECT_EQ(result.statesVisited, own.statesVisited);
        EXPECT_EQ(result.farthestX, own.farthestX);
        EXPECT_EQ(result.reached, own.reached);
      }
    }
  }
}

TEST(Solve, TheRouteIsTheRunTheGameRecordsWhenItsKeysArePlayed) {
  // The route's keys played by the whole game headless, recorded as tessarun --record does,
  // give the very run solve writes: the same keys, checkpoints and result, byte for byte.
  TestFolder folder;
  WriteLevel(folder, Sketch().Ground(Floor, 0, 29).Ground(Floor, 33, 143));
  const CollisionMap ground = GroundHere();
  const SolveResult result = SolveLevel(ground);
  ASSERT_EQ(result.answer, SolveAnswer::Winnable);
  // Made first: the game played below loads the collision marks again, under other handles,
  // which the ground made before it does not know.
  const ::Run run = RouteRun(ground, result.route, Sha256Hex(ReadFile("map.csv")),
                             Sha256Hex(ReadFile("collision.csv")));
  std::string script = "-\nEnter\n";
  for (uint8_t keys : result.route) script += KeyNames(KeySet::FromBits(keys)) + "\n";
  script += "-\n";  // the frame the Win picture appears
  std::string error;
  const auto keys = ParseReplayScript(script, error);
  ASSERT_TRUE(keys) << error;
  ReplayWatch watch;
  watch.recordFile = (folder.path() / "played.run").string();
  std::FILE* out = std::fopen("/dev/null", "w");
  RunReplay(*keys, out, watch);
  std::fclose(out);
  EXPECT_EQ(ReadFile(folder.path() / "played.run"), WriteRun(run));
  EXPECT_EQ(run.result, result.result);
}

TEST(Solve, APitRightAfterTheStartIsNamedWhereTheHeroFalls) {
  TestFolder folder;
  WriteLevel(folder, Sketch().Ground(Floor, 0, 3));
  const CollisionMap ground = GroundHere();
  const SolveResult result = SolveLevel(ground);
  ASSERT_EQ(result.answer, SolveAnswer::NotWinnable);
  // The ground ends at x = 160, and the hero stands on it until his left foot is past it (his
  // centre at 190). The longest he can stay in the air from there is a jump: 13 frames up 169
  // pixels, then down 169 and 110 more to the fall line, 9 frames speeding up to 18 pixels a
  // frame and 12 at that; 10 pixels a frame across.
  EXPECT_GT(result.farthestX, 160);
  EXPECT_LE(result.farthestX, 190 + 10 * (13 + 9 + 12));
  // Far fewer states than a level that goes on.
  EXPECT_LT(result.statesVisited, 10000);
}

TEST(Solve, TheSearchStopsWhenItsTimeOrRoomEnds) {
  TestFolder folder;
  // Not winnable, with much of the level to search first.
  WriteLevel(folder, Sketch().Ground(Floor, 0, 120));
  const CollisionMap ground = GroundHere();
  SolveLimits noTime;
  noTime.seconds = 0;
  EXPECT_EQ(SolveLevel(ground, noTime).answer, SolveAnswer::OutOfTime);
  SolveLimits littleRoom;
  littleRoom.states = 1000;
  const SolveResult crowded = SolveLevel(ground, littleRoom);
  EXPECT_EQ(crowded.answer, SolveAnswer::OutOfRoom);
  EXPECT_EQ(crowded.statesVisited, 1000);
}

TEST(Solve, TheShippedLevelIsWonAsFastAsAPlayerCanAndTheRouteVerifies) {
  TestFolder folder;
  folder.Write("map.csv", ReadFile(ProjectFolder() / "map.csv"));
  folder.Write("collision.csv", ReadFile(ProjectFolder() / "collision.csv"));
  const CollisionMap ground = GroundHere();
  const SolveResult result = SolveLevel(ground);
  ASSERT_EQ(result.answer, SolveAnswer::Winnable);
  bool verified = false;
  EXPECT_EQ(VerifyRoute(ground, result, verified), "route.run: " + RunResultText(result.result));
  EXPECT_TRUE(verified);
  // The level runs on flat ground where it does not leap a gap: with Right held every frame,
  // no route is faster than the one that never stops.
  TestFolder flat;
  WriteLevel(flat, Sketch().Ground(Floor, 0, 143));
  EXPECT_EQ(result.result.playFrames, FramesToWin(HoldRight));
}

}  // namespace
