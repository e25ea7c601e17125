// Reading and writing a file in one piece: runs, the level's files, Tiled maps and what the
// tools write all go through these two, so that every program says the same of a failure and
// no reader takes a file it could not read for an empty one.
//
// A file is written whole or not at all: beside its place first, under a name no other writer
// uses (two games, or a game and a tool, may write the same file at once), then renamed over it.
// Through a link, the file it names is the one replaced; a device or a pipe (/dev/stdout) is
// written as it stands.
#pragma once

#include <string>
#include <string_view>

// Why a file could not be read or written: what could not be done ("cannot open it", "cannot
// read it", "cannot write it") and the system's reason ("is a folder", "Permission denied").
struct FileError {
  std::string failure;
  std::string reason;
};

// Reads the whole file at `path` (UTF-8) into `bytes`; false, and why in `error`, when it
// cannot. A folder is refused as "is a folder", and a read that fails after the file opened
// says so with the system's reason.
bool ReadWholeFile(const std::string& path, std::string& bytes, FileError& error);

// Writes `bytes` to the file at `path` (UTF-8) whole or not at all; false, and why in `error`,
// when it cannot, the file as it was before and nothing left beside it.
bool WriteFileWhole(const std::string& path, std::string_view bytes, FileError& error);
