// Part of the game's script (--pre-js, in the scope of emscripten's FS and IDBFS): before the
// game's main starts, the runs folder /runs (runs_folder.cpp names it too) is mounted on the
// page's storage (IndexedDB) and what the storage holds is loaded into it. It loads beside the
// game's data, and main waits for it, so that the first game's run finds the best one kept.
// A browser that keeps nothing for the page (storage turned off, some private windows) still
// has the folder for this visit, and one line in the console.
Module['preRun'] = [].concat(Module['preRun'] || [], () => {
  const folder = '/runs';
  const start = performance.now();
  const loaded = error => {
    Module['runsFolderLoad'] = {start: start, end: performance.now()};  // for the measurements
    if (error) console.warn('Tessarun: the runs are kept for this visit only: ' + (error.message || error));
    removeRunDependency('runs folder');
  };
  addRunDependency('runs folder');
  try {
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    FS.syncfs(true, loaded);
  } catch (error) {
    loaded(error);
  }
});
