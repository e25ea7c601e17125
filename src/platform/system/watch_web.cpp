// Watching files in the browser: a page's files are those it was given, which no one saves
// while it plays, so nothing is watched (platform.h: WatchFiles).
#include "platform/platform.h"

int WatchFiles(const char* const*, int) { return 0; }

int WatchedFilesChanged() { return 0; }
