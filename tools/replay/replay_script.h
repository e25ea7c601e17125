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

struct ReplayScript {
  // A run of frames with the same keys held: a bit per key of ReplayKeys.
  struct Run {
    uint8_t keys;
    int64_t frames;
  };
  std::vector<Run> runs;
};

// The keys a script can hold, with their names; bit i of Run::keys holds ReplayKeys[i].
struct ReplayKey {
  const char* name;
  int key;
};
extern const ReplayKey ReplayKeys[6];
// The keys as a script line names them: "Left Right", or "-" for none.
std::string ReplayKeyNames(uint8_t keys);

// Reads a script. On a line that cannot be read, gives nothing and puts "LINE: message" (the
// line counted from 1) in error.
std::optional<ReplayScript> ParseReplayScript(std::string_view text, std::string& error);
