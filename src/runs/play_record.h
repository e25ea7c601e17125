// The play state as a run keeps it at its checkpoints: every variable of play/play_state.h that
// the keys and the rules decide, by name. Left out are those the millisecond clock decides (the
// animation clock and the pictures chosen from it): a run does not keep the clock, and they
// choose pictures only, never a step of play.
#pragma once

#include <cstdint>
#include <string_view>

// One field: its name in run files and in messages (the variable's name), and the variable.
struct PlayField {
  const char* name;
  int32_t* number;  // a number, or
  bool* flag;       // a flag, 0 or 1 in a run
};
constexpr int PlayFieldCount = 27;
// In the order run files write them.
extern const PlayField PlayFields[PlayFieldCount];

struct PlayRecord {
  int32_t values[PlayFieldCount];

  bool operator==(const PlayRecord&) const = default;
};

// The play state now. Allocates nothing.
PlayRecord CapturePlayState();
// Stores a record into the play state.
void RestorePlayState(const PlayRecord& record);
// The field's index, or -1 for a name that is not one.
int PlayFieldIndex(std::string_view name);
