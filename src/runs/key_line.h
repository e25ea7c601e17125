// Key lines: the keys held in a stretch of frames, as replay scripts and runs write them.
//
//   -            one frame with no key held
//   Enter        one frame with Enter held
//   Right B *26  26 frames with Right and B held
//
// Key names: Enter Space Escape Left Right B (in any case, in any order); "*N" may be glued to
// the last key. Shared by the replay tool's scripts and the run files, which are scripts too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "play/keys.h"

// The key's name in lines: "Enter", "Space", "Escape", "Left", "Right", "B".
const char* KeyName(GameKey key);
// The keys as a line names them, in the keys' order: "Left Right", or "-" for none.
std::string KeyNames(KeySet keys);

// A stretch of frames with the same keys held.
struct KeyRun {
  KeySet keys;
  int64_t frames;
};

// One key line's text written back: "Right B *26", "-".
std::string KeyLineText(const KeyRun& run);

// What is wrong with a line, and the byte column (from 1) where it is; no message when the line
// is good.
struct KeyLineProblem {
  std::string message;
  int64_t column = 1;
};
// Reads one line, its comment and line end already taken off, and not blank.
KeyLineProblem ReadKeyLine(std::string_view line, KeyRun& run);
