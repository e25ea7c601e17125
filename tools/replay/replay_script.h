// Replay scripts: the keys held in each frame of a game, as text.
//
//   # a comment; blank lines are skipped
//   -            one frame with no key held
//   Enter        one frame with Enter held
//   Right B *26  26 frames with Right and B held
//
// Key names: Enter Space Escape Left Right B (in any case). A line's keys are held from the end
// of the previous frame until the end of its own, so the waits and the Escape check that come
// before a frame see that frame's keys. A UTF-8 byte-order mark before the first line, which
// Windows editors write, is skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "play/play_fields.h"
#include "runs/key_line.h"

struct ReplayScript {
  // A run of frames with the same keys held.
  using Run = KeyRun;
  std::vector<Run> runs;
  // A run file (runs/run_file.h) is read as one, strictly, and the game starts from what the
  // games before it left behind, as its first checkpoint says.
  std::optional<PlayRecord> start;
};

// Reads a script. On a line that cannot be read, gives nothing and puts "LINE: message" (the
// line counted from 1) in error, or for a run "LINE:COLUMN: message".
std::optional<ReplayScript> ParseReplayScript(std::string_view text, std::string& error);
