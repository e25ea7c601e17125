// Keeping the player's runs: after each game, last.run and, when the game beats it, the level's
// best-XXXXXXXXXXXX.run in the runs folder (best_run.h), and the run in the file that
// `tessarun --record FILE` names. Each file is written whole or not at all: beside its place
// first, then renamed over it. A folder or file that cannot be written costs one line on stderr
// and nothing else: the game goes on.
#pragma once

#include <string>
#include <string_view>

#include "runs/run_file.h"

struct RunKeeping {
  std::string folder;      // the runs folder, UTF-8; "" keeps no runs there
  std::string recordFile;  // --record FILE, UTF-8; "" for none
};

// Keeps one game's run; levelSha256 names the level's best (LevelSha256).
void KeepRun(const Run& run, const std::string& levelSha256, const RunKeeping& keeping);

// Reads the whole file at `path` (UTF-8) into `bytes`; false and the reason in `why` when it
// cannot.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& why);

// Writes `text` to the file at `path` (UTF-8) whole or not at all, through PATH.tmp renamed
// over it; false and the reason in `why` when it cannot. Through a link, the file it names is
// the one replaced; a device or a pipe (/dev/stdout) is written as it stands.
bool WriteFileWhole(const std::string& path, std::string_view text, std::string& why);
