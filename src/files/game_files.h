// Where the game finds its files. Each file is looked for on its own, in these places in turn:
//   1. the working directory;
//   2. the folder that holds the program;
//   3. where the system's installs put the game's files, when that is elsewhere
//      (InstalledFilesFolder): on Linux share/tessarun beside the program's folder (bin/tessarun
//      and share/tessarun/ under one prefix), so an installed tree can be moved anywhere. On
//      Windows the player's folder holds everything beside the program: no third place.
// So a level maker's folder holding only map.csv and collision.csv plays that level with the
// installed pictures and music.
//
// Paths are UTF-8 text throughout, so that a folder named in any script is the same folder on
// every system.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// The places looked in, in order, each once: the working directory (as the empty path), then,
// when the program's folder is known (UTF-8, "" when not), that folder and, unless
// installedFolder is "", that path from it (as InstalledFilesFolder gives it). A place that is
// the working directory again is left out.
std::vector<std::filesystem::path> GameFolders(const std::string& programFolder,
                                               const std::string& installedFolder);

// One of the game's files, named as the game names it ("img/start.png"), looked for in
// `folders`: its path as UTF-8, or "" when no folder holds it. Found in the working directory,
// the path is the name itself, so messages about it read as they always have.
std::string FindGameFile(const std::vector<std::filesystem::path>& folders,
                         const std::string& name);

// "NAME: cannot open it in A, B or C: No such file or directory": every place looked in, as
// absolute paths.
std::string NotFoundMessage(const std::vector<std::filesystem::path>& folders,
                            const std::string& name);

// "NAME: FAILURE in FOLDER: REASON" about a file found at `path` (as GameFilePath gives it) that
// cannot be used: FOLDER the place it was found in, shown as NotFoundMessage shows places.
std::string FoundFileMessage(const std::string& name, const std::string& path,
                             const std::string& failure, const std::string& reason);

// "tessarun: MESSAGE; the game goes on without it" on stderr: a picture or the music the game
// plays without.
void SayTheGameGoesOnWithout(const std::string& message);

// A file the game cannot do without (the two level files), found nowhere.
class MissingGameFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The places above for the running program on this system, as GameFolders gives them: where
// the game looks, and where the level tool looks for the game's pictures.
std::vector<std::filesystem::path> ProgramGameFolders();

// The game's own look-up, in the places above for the running program: the path to open.
// A picture or the music found nowhere is reported on stderr and its name returned as it is:
// its loading then fails, and the game goes on without it as with any file that fails to load.
std::string GameFilePath(const char* name);
// As GameFilePath, but a file found nowhere throws MissingGameFile with NotFoundMessage.
std::string RequiredGameFilePath(const char* name);
