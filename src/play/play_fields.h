// The play state's fields, named: every variable of play_state.h that the keys and the rules
// decide, as runs keep them at their checkpoints and as the verifier compares them. Left out
// are those the millisecond clock decides (the animation clock and the pictures chosen from
// it): a run does not keep the clock, and they choose pictures only, never a step of play.
//
// Also here: what a game can leave behind in the fields that carry over from one game to the
// next, which a run's first checkpoint gives (NotLeftByAGame).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// In the order run files write them; the names are the variables'.
enum class PlayField : uint8_t {
  gameState,
  playerX,
  playerY,
  prevY,
  airborne,
  playerFacingLeft,
  rightStep,
  leftStep,
  scrollX,
  mapStep,
  bgX,
  bgY,
  bgStep,
  enemyX,
  enemyY,
  shotActive,
  shotX,
  shotY,
  shotVelocity,
  score,
  hitPoint,
  moveSpeed,
  gravity,
  jumpPower,
  goalX,
  bgStepBase,
  bgLimit,
};
constexpr int PlayFieldCount = static_cast<int>(PlayField::bgLimit) + 1;

constexpr PlayField AllPlayFields[PlayFieldCount] = {
    PlayField::gameState,    PlayField::playerX,    PlayField::playerY,
    PlayField::prevY,        PlayField::airborne,   PlayField::playerFacingLeft,
    PlayField::rightStep,    PlayField::leftStep,   PlayField::scrollX,
    PlayField::mapStep,      PlayField::bgX,        PlayField::bgY,
    PlayField::bgStep,       PlayField::enemyX,     PlayField::enemyY,
    PlayField::shotActive,   PlayField::shotX,      PlayField::shotY,
    PlayField::shotVelocity, PlayField::score,      PlayField::hitPoint,
    PlayField::moveSpeed,    PlayField::gravity,    PlayField::jumpPower,
    PlayField::goalX,        PlayField::bgStepBase, PlayField::bgLimit,
};

// The variable's name: "playerX".
const char* FieldName(PlayField field);
// The field named so, if there is one.
std::optional<PlayField> FieldNamed(std::string_view name);
// A flag (0 or 1 in a run) rather than a number.
bool IsFlag(PlayField field);

// The fields' values at one moment.
struct PlayRecord {
  int32_t values[PlayFieldCount];

  int32_t operator[](PlayField field) const { return values[static_cast<int>(field)]; }
  int32_t& operator[](PlayField field) { return values[static_cast<int>(field)]; }
  bool operator==(const PlayRecord&) const = default;
};

// The play state now. Allocates nothing.
PlayRecord CapturePlayState();
// Stores a record into the play state.
void RestorePlayState(const PlayRecord& record);

// The fields a game carries over to the next one that the Reset frame does not store (the
// steps, the shot) take only what a game can leave: a step is a whole step or none, a shot flies
// at its speed within its bounds, at a hero's height. "" when `record` holds only such values,
// else what it holds that no game leaves behind: "rightStep 600, which no game leaves behind
// (0 or 10)".
std::string NotLeftByAGame(const PlayRecord& record);
