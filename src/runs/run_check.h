// Whether a run can be played on a level: read from its file, on that level, from a state a
// game could have left. What tessarun-replay --verify, tessarun --watch and the board refuse,
// in the same words.
#pragma once

#include <optional>
#include <string>

#include "files/whole_file.h"
#include "runs/run_file.h"
#include "stage/level.h"

// "" when the run can be played on the level named `level` from its first checkpoint; else why
// not: "played on another level: map.csv is sha256 ab12cd34ef56..., this one is
// 0123456789ab...", or what in its first checkpoint no game leaves behind.
std::string RunRefusal(const Run& run, const LevelName& level);

// The line for a run file that cannot be read: "NAME: cannot read it: is a folder".
std::string UnreadableRunText(const std::string& name, const FileError& error);

// The run in the file `name` (UTF-8), ready to be played on the level named `level`; or nothing,
// and in `refusal` the line that says why, naming the file: "NAME: cannot read it: ...",
// "NAME:LINE:COLUMN: ..." (a damaged file, a newer format), "NAME: played on another level: ...".
std::optional<Run> ReadPlayableRun(const std::string& name, const LevelName& level,
                                   std::string& refusal);
