// The checks of the game's state after every frame.
#include "tools/soak/play_bounds.h"

#include "play/play_state.h"

namespace {

// The screens a frame of each screen may leave the game on.
bool AllowedMove(int32_t from, int32_t to) {
  // Every screen but Reset may also stay as it is from frame to frame; Reset has to reach Title
  // within one frame.
  switch (from) {
    case Reset: return to == Title;
    case Title: return to == Title || to == Play;
    case Play: return to == Play || to == Win || to == Lose || to == Reset;
    case Lose: return to == Lose || to == Reset;
    case Win: return to == Win || to == Reset;
    default: return false;
  }
}

std::string OutOfRange(const char* name, int64_t value, int64_t low, int64_t high) {
  return std::string(name) + " = " + std::to_string(value) + " is outside " +
         std::to_string(low) + " to " + std::to_string(high);
}

std::string NotMultiple(const char* name, int64_t value, int64_t step) {
  return std::string(name) + " = " + std::to_string(value) + " is not a multiple of " +
         std::to_string(step);
}

// "" when low <= value <= high and value is a multiple of step.
std::string Check(const char* name, int64_t value, int64_t low, int64_t high, int64_t step = 1) {
  // The range is tested first, so a value that fails both tests gets the range message: playerX
  // 1765 is out of range, 1755 is not a multiple of 10.
  if (value < low || value > high) return OutOfRange(name, value, low, high);
  // Works below zero too: scrollX -3830 leaves 0 with step 10 and passes, while -3835 leaves -5
  // and fails.
  if (value % step != 0) return NotMultiple(name, value, step);
  return "";
}

}  // namespace

std::string CheckPlayState(int32_t screen) {
  using play_bounds::HighestPlayerY;
  using play_bounds::LowestPlayerY;
  // Tested before the move so that a value that is no screen gets its own message. This needs
  // Reset to be the lowest screen value and Win the highest.
  if (gameState < Reset || gameState > Win)
    return "gameState = " + std::to_string(gameState) + " is not a screen";
  if (!AllowedMove(screen, gameState))
    return "gameState went from " + std::to_string(screen) + " to " + std::to_string(gameState);

  // All the checks run before the loop looks at them, and the order here decides which of several
  // problems is reported. bgX and score each let through one value Check would refuse: -3840 lies
  // below -1152, and 2147483647 is not a multiple of 100. hitPoint 0 fails while gameState is
  // still Play.
  const std::string problems[] = {
      Check("playerX", playerX, 40, 1760, 10),
      Check("scrollX", scrollX, -3840, 0, 10),
      bgX == -3840 ? "" : Check("bgX", bgX, -1152, 0, 3),
      Check("playerY", playerY, HighestPlayerY, LowestPlayerY),
      Check("prevY", prevY, HighestPlayerY, LowestPlayerY),
      Check("hitPoint", hitPoint, gameState == Play ? 20 : 0, 100, 20),
      score == INT32_MAX ? "" : Check("score", score, 0, INT32_MAX, 100),
      shotVelocity == 0 || shotVelocity == 50 || shotVelocity == -50
          ? ""
          : "shotVelocity = " + std::to_string(shotVelocity) + " is not -50, 0 or 50",
      shotActive ? Check("shotX of a shot in flight", shotX, 0, 1920)
                 : Check("shotX", shotX, -50, 1970),
      Check("shotY", shotY, HighestPlayerY, LowestPlayerY),
      Check("enemyX", enemyX, 1200, 1200),
      Check("enemyY", enemyY, 850, 850),
      Check("animFrame4", animFrame4, 0, 3),
      Check("animFrame2", animFrame2, 0, 1),
  };
  for (const std::string& problem : problems)
    if (!problem.empty()) return problem;
  return "";
}
