// The play state's fields, named: see play_fields.h.
#include "play/play_fields.h"

#include <algorithm>
#include <vector>

#include "play/movement.h"
#include "play/play_state.h"
#include "play/shot_and_enemy.h"

namespace {

// Indexed by the enumerator's number, so the order here must be PlayField's own: two names swapped
// would still compile, but would label each other's values. A name too few would leave a null
// pointer at the end, which FieldName would hand out.
constexpr const char* Names[PlayFieldCount] = {
    "gameState",    "playerX",    "playerY",  "prevY",      "airborne", "playerFacingLeft",
    "rightStep",    "leftStep",   "scrollX",  "mapStep",    "bgX",      "bgY",
    "bgStep",       "enemyX",     "enemyY",   "shotActive", "shotX",    "shotY",
    "shotVelocity", "score",      "hitPoint", "moveSpeed",  "gravity",  "jumpPower",
    "goalX",        "bgStepBase", "bgLimit",
};

// The variable of a field, in the calling thread's play state: a number or a flag.
struct Variable {
  int32_t* number;
  bool* flag;
};

// The one place that ties a field to its variable; capturing, restoring and IsFlag all go through
// it. Exactly one of the two pointers is set for each enumerator. They are looked up afresh on
// each call because they point into the calling thread's state, so one must not be kept for
// another thread.
Variable VariableOf(PlayField field) {
  switch (field) {
    case PlayField::gameState:
      return {&gameState, nullptr};
    case PlayField::playerX:
      return {&playerX, nullptr};
    case PlayField::playerY:
      return {&playerY, nullptr};
    case PlayField::prevY:
      return {&prevY, nullptr};
    case PlayField::airborne:
      return {nullptr, &airborne};
    case PlayField::playerFacingLeft:
      return {nullptr, &playerFacingLeft};
    case PlayField::rightStep:
      return {&rightStep, nullptr};
    case PlayField::leftStep:
      return {&leftStep, nullptr};
    case PlayField::scrollX:
      return {&scrollX, nullptr};
    case PlayField::mapStep:
      return {&mapStep, nullptr};
    case PlayField::bgX:
      return {&bgX, nullptr};
    case PlayField::bgY:
      return {&bgY, nullptr};
    case PlayField::bgStep:
      return {&bgStep, nullptr};
    case PlayField::enemyX:
      return {&enemyX, nullptr};
    case PlayField::enemyY:
      return {&enemyY, nullptr};
    case PlayField::shotActive:
      return {nullptr, &shotActive};
    case PlayField::shotX:
      return {&shotX, nullptr};
    case PlayField::shotY:
      return {&shotY, nullptr};
    case PlayField::shotVelocity:
      return {&shotVelocity, nullptr};
    case PlayField::score:
      return {&score, nullptr};
    case PlayField::hitPoint:
      return {&hitPoint, nullptr};
    case PlayField::moveSpeed:
      return {&moveSpeed, nullptr};
    case PlayField::gravity:
      return {&gravity, nullptr};
    case PlayField::jumpPower:
      return {&jumpPower, nullptr};
    case PlayField::goalX:
      return {&goalX, nullptr};
    case PlayField::bgStepBase:
      return {&bgStepBase, nullptr};
    case PlayField::bgLimit:
      return {&bgLimit, nullptr};
  }
  // Reached only by a value that is no enumerator: the switch has no default, so a compiler that
  // checks switches over enums can report a field left out.
  return {nullptr, nullptr};
}

}  // namespace

const char* FieldName(PlayField field) { return Names[static_cast<int>(field)]; }

// The match is exact, case included; an unknown or empty name gives nullopt.
std::optional<PlayField> FieldNamed(std::string_view name) {
  for (const PlayField field : AllPlayFields)
    if (name == FieldName(field)) return field;
  return std::nullopt;
}

bool IsFlag(PlayField field) { return VariableOf(field).flag != nullptr; }

PlayRecord CapturePlayState() {
  PlayRecord record;
  for (const PlayField field : AllPlayFields) {
    const Variable variable = VariableOf(field);
    // A flag becomes 1 or 0, so two captures of equal states compare equal.
    record[field] = variable.number ? *variable.number : *variable.flag;
  }
  return record;
}

// Overwrites all the fields and checks none of the values. A flag takes any value but 0 as true,
// so a 2 restored is captured again as 1.
void RestorePlayState(const PlayRecord& record) {
  for (const PlayField field : AllPlayFields) {
    const Variable variable = VariableOf(field);
    if (variable.number)
      *variable.number = record[field];
    else
      *variable.flag = record[field] != 0;
  }
}

// The steps are judged against the record's own moveSpeed and bgStepBase, which are not checked
// themselves: with moveSpeed 10, rightStep may be 0 or 10 and leftStep 0 or -10. Only the first
// field that fails, in the table's order, is reported.
std::string NotLeftByAGame(const PlayRecord& record) {
  const int32_t step = record[PlayField::moveSpeed];
  struct Allowed {
    PlayField field;
    std::vector<int32_t> values;  // or, when empty, the range low to high
    int32_t low, high;
  };
  const Allowed allowed[] = {
      {PlayField::rightStep, {0, step}, 0, 0},
      {PlayField::leftStep, {0, -step}, 0, 0},
      {PlayField::mapStep, {0, step}, 0, 0},
      {PlayField::bgStep, {0, record[PlayField::bgStepBase]}, 0, 0},
      {PlayField::shotVelocity, {-ShotSpeed, 0, ShotSpeed}, 0, 0},
      // A shot in flight ends past either edge of the screen; a spent one lies a step beyond.
      {PlayField::shotX, {}, -ShotSpeed, ScreenWidth + ShotSpeed},
      // Fired from the hero's centre, wherever the hero can be.
      {PlayField::shotY, {}, HighestHeroY, LowestHeroY},
  };
  for (const Allowed& field : allowed) {
    const int32_t got = record[field.field];
    std::string could;
    // An empty list marks a range, both ends allowed: shotY passes at -139 and at 1015, and 1016
    // is reported with "-139 to 1015".
    if (field.values.empty()) {
      if (got >= field.low && got <= field.high) continue;
      could = std::to_string(field.low) + " to " + std::to_string(field.high);
    } else {
      if (std::find(field.values.begin(), field.values.end(), got) != field.values.end()) continue;
      // The separator goes before each value but the first: 0 and 10 give "0 or 10".
      for (int32_t v : field.values) could += (could.empty() ? "" : " or ") + std::to_string(v);
    }
    return std::string(FieldName(field.field)) + " " + std::to_string(got) +
           ", which no game leaves behind (" + could + ")";
  }
  return "";
}
