// The runs folder in the browser: /runs in the page's file system, kept in the page's own
// storage (IndexedDB, through emscripten's IDBFS) so that last.run and the best run are there
// on the next visit. It is loaded before main starts, loaded again before each game is kept
// (another tab of the page may have kept runs since), its files written stored after it, each
// on its own (runs_folder.js), and the page is told which runs it holds (Module.onRunsKept),
// for its buttons that save them as files and share the last one.
#include <emscripten/emscripten.h>

#include "platform/platform.h"
#include "platform/web/backend.h"

namespace tessarun::web {

namespace {

constexpr char Folder[] = "/runs";  // mounted by runs_folder.js

// What the page is told: the last run and the best one, each its file's name and bytes, or
// null. The best is the level's best-XXXXXXXXXXXX.run; the page plays one level, so the newest
// of them (a level of an earlier version has its own).
EM_JS(void, TellPageTheRuns, (const char* folder, int afterGame), {
  if (!Module['onRunsKept']) return;
  const path = UTF8ToString(folder);
  const file = name => {
    try {
      return {name: name, bytes: FS.readFile(path + '/' + name), time: FS.stat(path + '/' + name).mtime};
    } catch (error) {
      return null;
    }
  };
  let names = [];
  try {
    names = FS.readdir(path);
  } catch (error) {
  }
  const isBest = name => name.length === 21 && name.startsWith('best-') && name.endsWith('.run');
  const bests = names.filter(isBest).map(file)
      .filter(run => run).sort((a, b) => b.time - a.time);
  Module['onRunsKept']({last: file('last.run'), best: bests.length ? bests[0] : null}, afterGame !== 0);
});

// A few milliseconds, between the frames of the end of a game.
EM_ASYNC_JS(void, LoadRunsFolder, (), {
  await new Promise(resolve => runsStorage.load(error => {
    if (error) console.warn("Tessarun: the runs kept in the page's storage cannot be read: " + (error.message || error));
    resolve();
  }));
});

// Stored without waiting: the game goes on at once. One store at a time: a game ends seconds
// after the one before, long after its store.
EM_JS(void, StoreRunsFolder, (), {
  runsStorage.store(error => {
    if (error) console.warn("Tessarun: the runs cannot be kept in the page's storage: " + (error.message || error));
  });
});

}  // namespace

void StartRunsFolder() { TellPageTheRuns(Folder, 0); }

}  // namespace tessarun::web

const char* RunsFolder() { return tessarun::web::Folder; }

void RefreshRunsFolder() { tessarun::web::LoadRunsFolder(); }

void RunsFolderWritten() {
  tessarun::web::StoreRunsFolder();
  tessarun::web::TellPageTheRuns(tessarun::web::Folder, 1);
}
