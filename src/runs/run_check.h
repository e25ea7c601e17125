// Whether a run can be played here: read from its file, on the level of the game's files, from
// a state a game could have left. What tessarun-replay --verify and tessarun --watch refuse, in
// the same words.
#pragma once

#include <optional>
#include <string>

#include "files/whole_file.h"
#include "runs/run_file.h"

// "" when the run can be played on the level the game finds (files/game_files.h) from its first
// checkpoint; else why not: "played on another level: map.csv is sha256 ab12cd34ef56..., this
// one is 0123456789ab...", or what in its first checkpoint no game leaves behind.
std::string RunRefusal(const Run& run);

// The line for a run file that cannot be read: "NAME: cannot read it: is a folder".
std::string UnreadableRunText(const std::string& name, const FileError& error);

// The run in the file `name` (UTF-8), ready to be played here; or nothing, and in `refusal` the
// line that says why, naming the file: "NAME: cannot read it: ...", "NAME:LINE:COLUMN: ..."
// (a damaged file, a newer format), "NAME: played on another level: ...".
std::optional<Run> ReadPlayableRun(const std::string& name, std::string& refusal);
