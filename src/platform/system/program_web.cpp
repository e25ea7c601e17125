// The browser runs no program from a folder and installs nothing: the page's files are where
// the game's data package put them.
#include "platform/platform.h"

const char* ExecutableFolder() { return ""; }
const char* InstalledFilesFolder() { return ""; }
