// The player's runs in the page. The game keeps each game's run in the page's own storage
// (runs_folder.cpp) and tells the page which it holds (Module.onRunsKept): then buttons save
// the last and the best run as files, and "Share" gives a link that plays the last one.
//
// A link that plays a run ends in "#run=" and the run file compressed with raw deflate
// (CompressionStream('deflate-raw')) in base64url without padding, as `tessarun-replay --link`
// prints it (docs/runs.md). Opened, the page decodes the run into its file system and starts
// the game with `--watch` on it; the touch controls are then those of watching. A link that
// does not decode to a run is named on the page, and the game is not started. "Watch a run"
// opens a run file, picked or dropped on the page, as such a link.
'use strict';

(function () {
  const element = id => document.getElementById(id);
  const root = document.documentElement;
  const Fragment = '#run=';
  // In the working directory: a run the game refuses is named by it ("shared.run: played on
  // another level: ...").
  const WatchedFile = 'shared.run';
  // What every run begins with (docs/runs.md), after the byte-order mark that a Windows editor
  // may put first, which the game reads past: a file without it is not one.
  const RunStart = '# tessarun run ';
  const ByteOrderMark = [0xEF, 0xBB, 0xBF];
  // More than any run holds (a 10-minute game is about 55 KB): a link is inflated no further, and
  // a larger file is no run.
  const MostRunBytes = 1 << 20;

  // --- The link's encoding --------------------------------------------------------------------
  function toBase64Url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // Throws on anything but base64url's digits (the padding a copy may have kept is allowed).
  function fromBase64Url(text) {
    const digits = text.replace(/=+$/, '');
    if (!/^[A-Za-z0-9_-]*$/.test(digits) || digits.length % 4 === 1) throw new Error('not base64url');
    const binary = atob(digits.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(binary, c => c.charCodeAt(0));
  }

  async function linkOf(bytes) {
    const compressed = await new Response(new Blob([bytes]).stream()
        .pipeThrough(new CompressionStream('deflate-raw'))).arrayBuffer();
    return location.href.replace(/#.*$/, '') + Fragment + toBase64Url(new Uint8Array(compressed));
  }

  // A few hundred kilobytes of a link may inflate to gigabytes. The browser inflates each piece
  // it is given whole, up to a thousand times its size: so the link goes in a kilobyte at a
  // time, and the inflating stops once more than MostRunBytes has come out.
  const InflatedPiece = 1024;
  class TooLarge extends Error {}
  async function inflated(compressed) {
    const stream = new DecompressionStream('deflate-raw');
    const writer = stream.writable.getWriter();
    const reader = stream.readable.getReader();
    (async () => {
      for (let at = 0; at < compressed.length; at += InflatedPiece) {
        await writer.write(compressed.subarray(at, at + InflatedPiece));
      }
      await writer.close();
    })().catch(() => {});  // the reader meets the same error
    const parts = [];
    let size = 0;
    for (let part = await reader.read(); !part.done; part = await reader.read()) {
      size += part.value.length;
      if (size > MostRunBytes) {
        reader.cancel().catch(() => {});
        throw new TooLarge();
      }
      parts.push(part.value);
    }
    return new Uint8Array(await new Blob(parts).arrayBuffer());
  }

  function isRun(bytes) {
    const mark = ByteOrderMark.every((byte, i) => bytes[i] === byte) ? ByteOrderMark.length : 0;
    const start = bytes.subarray(mark, mark + RunStart.length);
    return String.fromCharCode.apply(null, start) === RunStart;
  }

  // The run a link holds, or an error whose message tells the player what is wrong with it.
  async function runOfLink(text) {
    let bytes;
    try {
      bytes = await inflated(fromBase64Url(decodeURIComponent(text)));
    } catch (error) {
      if (error instanceof TooLarge) throw new Error('This link holds more than any run of Tessarun.');
      throw new Error('The run in this link is damaged: part of the link may have been lost ' +
                      'when it was copied. Ask for the link again.');
    }
    if (!isRun(bytes)) throw new Error('This link holds no run of Tessarun.');
    return bytes;
  }

  // --- Watching a run from the link -----------------------------------------------------------
  const linked = location.hash.startsWith(Fragment) ? location.hash.slice(Fragment.length) : null;
  const playGame = () => { location.href = location.href.replace(/#.*$/, ''); };
  element('play').addEventListener('click', playGame);

  if (linked !== null) {
    root.classList.add('watching');
    Module.watching = true;
    Module.arguments = ['--watch', WatchedFile];
    const run = runOfLink(linked);
    run.catch(() => {});  // told below, once the page can show it
    // The game starts once the run is in its file system; a link that holds none starts
    // nothing, and says so.
    Module.preRun = [].concat(Module.preRun || [], () => {
      Module.addRunDependency('watched run');
      run.then(bytes => {
        Module.FS_createDataFile('/', WatchedFile, bytes, true, true);
        Module.removeRunDependency('watched run');
      }, error => {
        element('loading').hidden = true;
        Module.showMessage(error.message);
        element('play').hidden = false;
        element('play').focus();
      });
    });
    // Where the run ends (Escape) the page offers it again, or the game. A run the game refused
    // (status 1: another level, a newer format, a damaged line) never started: the game's
    // message says why, and the page offers the game.
    const gameEnded = Module.onExit;
    Module.onExit = status => {
      gameEnded(status);
      const played = status === 0;
      element('ended').textContent = 'The run has ended.';
      element('ended').hidden = !played;
      element('again').textContent = 'Watch again';
      element('again').hidden = !played;
      element('play').hidden = false;
      if (!played) element('play').focus();
    };
  }

  // A new link put into the address bar of this page, or leaving one: the page starts anew.
  window.addEventListener('hashchange', () => {
    if (linked !== null || location.hash.startsWith(Fragment)) location.reload();
  });

  // --- The runs kept: save and share ----------------------------------------------------------
  let runs = {last: null, best: null};
  const panel = element('share-panel');
  const buttons = {share: element('share'), last: element('save-last'), best: element('save-best')};

  // The bar of buttons lies over the game: it shows for a while after a game (when sharing it
  // is likely), when the mouse moves, or when a finger touches the top middle of the screen
  // where it lies, and while the pointer is on it, the game has ended or the link is shown.
  const bar = element('runs');
  let barTimer = 0;
  function showBar(seconds) {
    root.classList.add('runs-shown');
    clearTimeout(barTimer);
    barTimer = setTimeout(() => {
      if (!bar.matches(':hover') && panel.hidden && element('message').hidden) {
        root.classList.remove('runs-shown');
      }
    }, seconds * 1000);
  }
  document.addEventListener('pointermove', event => {
    if (event.pointerType === 'mouse') showBar(3);
  });
  document.addEventListener('touchstart', event => {
    const touch = event.changedTouches[0];
    if (touch && touch.clientY < 56 && Math.abs(touch.clientX - innerWidth / 2) < innerWidth / 4) showBar(5);
  }, {capture: true, passive: true});
  // Shown with a message, and for a while after it is closed.
  new MutationObserver(() => showBar(element('message').hidden ? 3 : 5)).observe(element('message'), {attributes: true, attributeFilter: ['hidden']});

  // `afterGame` is false for the runs found in the page's storage as the game starts.
  Module.onRunsKept = (kept, afterGame) => {
    runs = kept;
    if (afterGame) showBar(6);
    // Watching, the buttons would name the player's own runs, not the one watched.
    const own = linked === null;
    buttons.share.hidden = !own || !runs.last;
    buttons.last.hidden = !own || !runs.last;
    buttons.best.hidden = !own || !runs.best;
  };

  // Clicked by a mouse or a finger, the keys go back to the game (page.js).
  const clicked = (button, action) => button.addEventListener('click', event => {
    Module.leftByPointer(event);
    action();
  });

  function save(run) {
    if (!run) return;
    const address = URL.createObjectURL(new Blob([run.bytes], {type: 'text/plain'}));
    const anchor = document.createElement('a');
    anchor.href = address;
    anchor.download = run.name;
    document.body.appendChild(anchor);
    anchor.click();
    anchor.remove();
    setTimeout(() => URL.revokeObjectURL(address), 60000);
  }
  clicked(buttons.last, () => save(runs.last));
  clicked(buttons.best, () => save(runs.best));

  // The link, copied where the browser lets the page write the clipboard, and shown in any
  // case, selected, to be copied by hand.
  clicked(buttons.share, async () => {
    if (!runs.last) return;
    const link = await linkOf(runs.last.bytes);
    element('share-link').value = link;
    let copied = false;
    try {
      await navigator.clipboard.writeText(link);
      copied = true;
    } catch (error) {
    }
    element('share-status').textContent = copied ? 'The link to your last game is copied: send it to a friend.'
                                                 : 'Copy this link to your last game and send it to a friend:';
    panel.hidden = false;
    element('share-link').focus();
    element('share-link').select();
  });
  const closePanel = () => {
    panel.hidden = true;
    showBar(3);
  };
  clicked(element('share-close'), closePanel);
  // Escape in the panel closes it too (and page.js gives the keys back to the game).
  panel.addEventListener('keydown', event => {
    if (event.code === 'Escape') closePanel();
  });

  // --- Watch a run: a file picked or dropped ------------------------------------------------
  function watchFile(file) {
    if (!file) return;
    if (file.size > MostRunBytes) {
      refused(new Error(`${file.name} holds more than any run of Tessarun.`));
      return;
    }
    file.arrayBuffer().then(buffer => {
      const bytes = new Uint8Array(buffer);
      if (!isRun(bytes)) throw new Error(`${file.name} is not a run of Tessarun.`);
      return linkOf(bytes);
    }).then(link => {
      location.href = link;  // the hash changes: the page starts anew, watching
    }, refused);
  }
  // A file that is not a run is named; Close has the focus, for Enter or Space to close it.
  function refused(error) {
    Module.showMessage(error.message);
    element('message-close').hidden = false;
    element('message-close').focus();
  }
  const picker = element('watch-file');
  clicked(element('watch'), () => picker.click());
  picker.addEventListener('change', () => {
    watchFile(picker.files[0]);
    picker.value = '';
  });
  document.addEventListener('dragover', event => event.preventDefault());
  document.addEventListener('drop', event => {
    event.preventDefault();
    watchFile(event.dataTransfer && event.dataTransfer.files[0]);
  });
  // A message about a file that is not a run goes away; the game under it goes on.
  element('message-close').addEventListener('click', event => {
    event.currentTarget.hidden = true;
    element('message').hidden = true;
  });
})();
