// The play state's fields as runs name them: see play_record.h.
#include "runs/play_record.h"

#include "play/play_state.h"

// Pairs each field's name with its variable's address, so that capture, restore and lookup all
// walk one table and an index means the same field in each. An entry sets exactly one of its two
// pointers. A new field needs PlayFieldCount raised with it: a count too high would leave a last
// entry with both pointers null.
const PlayField PlayFields[PlayFieldCount] = {
    {"gameState", &gameState, nullptr},
    {"playerX", &playerX, nullptr},
    {"playerY", &playerY, nullptr},
    {"prevY", &prevY, nullptr},
    {"airborne", nullptr, &airborne},
    {"playerFacingLeft", nullptr, &playerFacingLeft},
    {"rightStep", &rightStep, nullptr},
    {"leftStep", &leftStep, nullptr},
    {"scrollX", &scrollX, nullptr},
    {"mapStep", &mapStep, nullptr},
    {"bgX", &bgX, nullptr},
    {"bgY", &bgY, nullptr},
    {"bgStep", &bgStep, nullptr},
    {"enemyX", &enemyX, nullptr},
    {"enemyY", &enemyY, nullptr},
    {"shotActive", nullptr, &shotActive},
    {"shotX", &shotX, nullptr},
    {"shotY", &shotY, nullptr},
    {"shotVelocity", &shotVelocity, nullptr},
    {"score", &score, nullptr},
    {"hitPoint", &hitPoint, nullptr},
    {"moveSpeed", &moveSpeed, nullptr},
    {"gravity", &gravity, nullptr},
    {"jumpPower", &jumpPower, nullptr},
    {"goalX", &goalX, nullptr},
    {"bgStepBase", &bgStepBase, nullptr},
    {"bgLimit", &bgLimit, nullptr},
};

// A flag is widened to 0 or 1, so records compare as plain numbers.
PlayRecord CapturePlayState() {
  PlayRecord record;
  for (int i = 0; i < PlayFieldCount; ++i)
    record.values[i] = PlayFields[i].number ? *PlayFields[i].number : *PlayFields[i].flag;
  return record;
}

// Any value but 0 sets a flag, so a 2 stored here is captured again as 1.
void RestorePlayState(const PlayRecord& record) {
  for (int i = 0; i < PlayFieldCount; ++i) {
    if (PlayFields[i].number)
      *PlayFields[i].number = record.values[i];
    else
      *PlayFields[i].flag = record.values[i] != 0;
  }
}

int PlayFieldIndex(std::string_view name) {
  for (int i = 0; i < PlayFieldCount; ++i)
    if (name == PlayFields[i].name) return i;
  return -1;
}
