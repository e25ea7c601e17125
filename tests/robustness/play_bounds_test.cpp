// The soak's checks (tools/soak/play_bounds.h): a state that the play rules allow passes, and
// each kind of state they do not allow is named, with its value.
#include <gtest/gtest.h>

#include <functional>

#include "play/play_state.h"
#include "tools/soak/play_bounds.h"

namespace {

// A game in progress, as the rules allow it: running at the scroll line, a shot in flight.
void SetGoodState() {
  // Clearing comes first so that nothing an earlier case changed survives. The fields not set
  // below, such as enemyX, keep what these two calls leave.
  ClearPlayState();
  StoreStartingValues();
  gameState = Play;
  playerX = 600;
  playerY = 830;
  prevY = 830;
  // The two scrolls agree: the strip moves 3 pixels for each 10 of the level, so -120 gives -36,
  // just as the limits -3840 and -1152 do.
  scrollX = -120;
  bgX = -36;
  // The flag decides the range of shotX: 0 to 1920 in flight, -50 to 1970 once spent.
  shotActive = true;
  shotX = 650;
  shotY = 830;
  shotVelocity = 50;
  score = 300;
  hitPoint = 80;
}

// One edit to the good state and the exact text the check must give. The screen and the gameState
// left by the edit form a transition: Title with Win reads "went from 1 to 4".
struct Case {
  const char* name;
  int32_t screen;  // the screen of the frame that has just ended
  std::function<void()> change;
  std::string problem;  // "" when the state is allowed
};

TEST(PlayBounds, NamesEachStateTheRulesDoNotAllow) {
  using play_bounds::LowestPlayerY;
  // A local, so the lambdas that use it capture by reference; they run in the loop below, while it
  // still lives.
  const int32_t highest = play_bounds::HighestPlayerY;
  // Allowed states come first, several right on a limit, then the refused ones, some a single step
  // beyond. The largest score passes although 2147483647 is no multiple of 100; one less is
  // refused.
  const Case cases[] = {
      {"a game in progress", Play, [] {}, ""},
      {"at the left wall", Play, [] { playerX = 40; }, ""},
      {"at the goal", Win, [] { playerX = 1760, bgX = -3840, scrollX = -3840, gameState = Win; },
       ""},
      {"lowest a player falls", Play, [] { playerY = prevY = LowestPlayerY; }, ""},
      {"highest a player flies", Play, [&] { playerY = prevY = shotY = highest; }, ""},
      {"hit points gone on losing", Play, [] { hitPoint = 0, gameState = Lose; }, ""},
      {"a spent shot past the edge", Play, [] { shotActive = false, shotX = 1970; }, ""},
      {"the largest score", Play, [] { score = INT32_MAX; }, ""},

      {"no such screen", Play, [] { gameState = 5; }, "gameState = 5 is not a screen"},
      {"from the title to a win", Title, [] { gameState = Win; }, "gameState went from 1 to 4"},
      {"the Reset frame stays", Reset, [] { gameState = Reset; }, "gameState went from 0 to 0"},
      {"past the left wall", Play, [] { playerX = 30; }, "playerX = 30 is outside 40 to 1760"},
      {"off the 10-pixel steps", Play, [] { playerX = 605; },
       "playerX = 605 is not a multiple of 10"},
      {"scrolled back", Play, [] { scrollX = 10; }, "scrollX = 10 is outside -3840 to 0"},
      {"strip scrolled too far", Play, [] { bgX = -1155; },
       "bgX = -1155 is outside -1152 to 0"},
      {"strip off its steps", Play, [] { bgX = -100; }, "bgX = -100 is not a multiple of 3"},
      {"below the lowest", Play, [] { playerY = LowestPlayerY + 1; },
       "playerY = 1016 is outside -139 to 1015"},
      {"above the highest", Play, [&] { prevY = highest - 1; },
       "prevY = -140 is outside -139 to 1015"},
      {"no hit points in play", Play, [] { hitPoint = 0; }, "hitPoint = 0 is outside 20 to 100"},
      {"hit points off the steps", Play, [] { hitPoint = 90; },
       "hitPoint = 90 is not a multiple of 20"},
      {"a negative score", Play, [] { score = -100; }, "score = -100 is outside 0 to 2147483647"},
      {"score off the steps", Play, [] { score = 150; }, "score = 150 is not a multiple of 100"},
      {"just below the largest score", Play, [] { score = INT32_MAX - 1; },
       "score = 2147483646 is not a multiple of 100"},
      {"a shot too fast", Play, [] { shotVelocity = 60; },
       "shotVelocity = 60 is not -50, 0 or 50"},
      {"a flying shot off the screen", Play, [] { shotX = -10; },
       "shotX of a shot in flight = -10 is outside 0 to 1920"},
      {"a spent shot too far", Play, [] { shotActive = false, shotX = 2000; },
       "shotX = 2000 is outside -50 to 1970"},
      {"the enemy moved", Play, [] { enemyX = 1190; }, "enemyX = 1190 is outside 1200 to 1200"},
      {"a picture index too big", Play, [] { animFrame4 = 4; },
       "animFrame4 = 4 is outside 0 to 3"},
  };
  for (const Case& c : cases) {
    // Rebuilt for each case, or a spent shot or a lost game would leak into the next one and
    // change its message.
    SetGoodState();
    c.change();
    // The whole text is compared, so an edit must break just the rule it names.
    EXPECT_EQ(CheckPlayState(c.screen), c.problem) << c.name;
  }
  // The play state is global: without this the last case's animFrame4 of 4 would outlive the test.
  ClearPlayState();
}

}  // namespace
