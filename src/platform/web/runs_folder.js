// Part of the game's script (--pre-js, in the scope of emscripten's FS and IDBFS): the runs
// folder /runs (runs_folder.cpp names it too), kept in the page's storage (IndexedDB, in
// IDBFS's records: one a file, with its time).
//
// Before the game's main starts, the folder is made and what the storage holds is loaded into
// it. It loads beside the game's data, and main waits for it, so that the first game's run
// finds the best one kept. A browser that keeps nothing for the page (storage turned off, some
// private windows) still has the folder for this visit, and one line in the console.
//
// Every tab of the page has a folder of its own, loaded as it started, and shares the storage
// with the others: so a tab never writes its whole folder back (which would delete what
// another tab kept since and put older files back over newer ones). Before the game keeps a
// run it loads the files the storage holds newer than its own (runsStorage.load), and after it
// stores only the files the game has written since (runsStorage.store), each on its own.
var runsStorage = {
  folder: '/runs',
  // Each file's time as the storage holds it, when this tab last loaded or stored it: a file of
  // the folder with another time has been written by the game since.
  stored: {},
  // Set once the storage cannot be opened: the runs are kept for this visit only.
  unavailable: false,

  mount: () => FS.lookupPath(runsStorage.folder).node.mount,
  time: path => {
    try {
      return FS.stat(path).mtime.getTime();
    } catch (error) {
      return null;  // not in the folder
    }
  },

  // One transaction of the storage's: `work(records, failed)` puts its requests, and
  // callback(error) follows once they are all done, with the first that failed, if any.
  transact: (db, mode, work, callback) => {
    let failure = null;
    const failed = error => { failure = failure || error || new Error('the storage failed'); };
    let transaction;
    try {
      transaction = db.transaction([IDBFS.DB_STORE_NAME], mode);
      work(transaction.objectStore(IDBFS.DB_STORE_NAME), failed);
    } catch (error) {
      return callback(error);
    }
    transaction.oncomplete = () => callback(failure);
    transaction.onabort = () =>
      callback(transaction.error || failure || new Error('the storage failed'));
  },

  // Loads the files of the storage that the folder does not hold or holds older, then
  // callback(error).
  load: callback => {
    if (runsStorage.unavailable) return callback(null);
    IDBFS.getRemoteSet(runsStorage.mount(), (error, remote) => {
      if (error) return callback(error);
      const kept = Object.keys(remote.entries).sort()
          .map(path => ({path: path, time: remote.entries[path].timestamp.getTime()}));
      const newer = kept.filter(file => {
        const local = runsStorage.time(file.path);
        return local === null || file.time > local;
      });
      runsStorage.transact(remote.db, 'readonly', (records, failed) => {
        newer.forEach(file => IDBFS.loadRemoteEntry(records, file.path, (error, entry) => {
          if (error) return failed(error);
          if (!entry) return;  // deleted since
          IDBFS.storeLocalEntry(file.path, entry, error => {
            if (error) return failed(error);
            runsStorage.stored[file.path] = file.time;
          });
        }));
      }, error => {
        // The files the folder holds as they are kept.
        kept.filter(file => runsStorage.time(file.path) === file.time)
            .forEach(file => { runsStorage.stored[file.path] = file.time; });
        callback(error);
      });
    });
  },

  // Stores the files the game has written since they were last loaded or stored, then
  // callback(error). Nothing in the storage is deleted.
  store: callback => {
    if (runsStorage.unavailable) return callback(null);
    IDBFS.getLocalSet(runsStorage.mount(), (error, local) => {
      if (error) return callback(error);
      const written = Object.keys(local.entries).filter(path =>
          local.entries[path].timestamp.getTime() !== runsStorage.stored[path]).sort();
      if (!written.length) return callback(null);
      IDBFS.getDB(runsStorage.folder, (error, db) => {
        if (error) return callback(error);
        const times = {};
        runsStorage.transact(db, 'readwrite', (records, failed) => {
          written.forEach(path => IDBFS.loadLocalEntry(path, (error, entry) => {
            if (error) return;  // gone since
            IDBFS.storeRemoteEntry(records, path, entry, error => {
              if (error) return failed(error);
              times[path] = entry.timestamp.getTime();
            });
          }));
        }, error => {
          if (!error) Object.assign(runsStorage.stored, times);
          callback(error);
        });
      });
    });
  },
};

Module['preRun'] = [].concat(Module['preRun'] || [], () => {
  const start = performance.now();
  const loaded = error => {
    Module['runsFolderLoad'] = {start: start, end: performance.now()};  // for the measurements
    if (error) {
      runsStorage.unavailable = true;
      console.warn('Tessarun: the runs are kept for this visit only: ' + (error.message || error));
    }
    removeRunDependency('runs folder');
  };
  addRunDependency('runs folder');
  try {
    FS.mkdir(runsStorage.folder);
    FS.mount(IDBFS, {}, runsStorage.folder);
    runsStorage.load(loaded);
  } catch (error) {
    loaded(error);
  }
});
