// The page around the game: loads the font, shows the loading bar, lets the music start at the
// player's first key or click (browsers hold sound back until then), toggles fullscreen, and
// shows the end of the game or an error. It sets up `Module`, which tessarun.js (the game, built
// with emscripten) reads as it starts.
'use strict';

(function () {
  const element = id => document.getElementById(id);
  // What the build knows (index.html, written by cmake/web_site.cmake): the font's file, and
  // the size of the game's data, by which the loading bar divides. The size the download
  // reports is the compressed one where the host gzips.
  const built = document.currentScript.dataset;
  const loading = element('loading');
  const progress = element('progress');
  const message = element('message');

  // The font of the game's text, loaded beside the game's files: the characters the game
  // draws, cut from its Japanese font by the build (a few kilobytes). The game does not wait
  // for it: the title has no text. Lines drawn before it is there are in the browser's
  // monospace; once it is, the game draws its lines again in it (Module.fontGeneration tells
  // it). A font that cannot be loaded leaves the monospace.
  const fontFile = built.font || 'fonts/tessarun-text.ttf';
  const font = new FontFace('TessarunText', `url(${fontFile})`);
  font.load().then(loaded => {
    document.fonts.add(loaded);
    window.Module.fontGeneration = (window.Module.fontGeneration || 0) + 1;
  }).catch(error => {
    console.warn(`Tessarun: the font ${fontFile} cannot be loaded: ${error}`);
  });

  // What a message quotes of something refused is cut to a few dozen characters, and each of
  // its lines to what a screen shows: a run may hold a line of a megabyte, and the message would
  // begin far off the screen. The game cuts what it quotes itself; this holds for any message.
  const QuotedMost = 40;
  const LineMost = 200;
  const quoted = new RegExp(`'([^'\\n]{${QuotedMost + 1},})'`, 'g');
  const cut = (text, most) => Array.from(text.slice(0, 2 * most)).slice(0, most).join('') + '…';
  function shortened(text) {
    return String(text).split('\n').map(line => {
      const short = line.replace(quoted, (all, inner) => `'${cut(inner, QuotedMost)}'`);
      return short.length > LineMost ? cut(short, LineMost - 1) : short;
    }).join('\n');
  }

  function showMessage(text) {
    element('message-text').textContent = shortened(text);
    message.hidden = false;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(error => {
        console.warn('Tessarun: no fullscreen: ' + error);
      });
    }
  }

  // The sound's AudioContext is made at the player's first key, click or touch: browsers let
  // sound start only then, and making one blocks the page for a few hundred milliseconds, which
  // would otherwise delay the start. The game decodes its music without it and starts the plays
  // it asked for once it is there (Module.onSoundStarted).
  function resumeSound() {
    let audioContext = window.Module.audioContext;
    if (!audioContext) {
      try {
        audioContext = window.Module.audioContext = new AudioContext();
      } catch (error) {
        console.warn('Tessarun: no sound: ' + error);
        return;
      }
      if (window.Module.onSoundStarted) window.Module.onSoundStarted();
    }
    if (audioContext.state === 'suspended' && !document.hidden) {
      audioContext.resume().catch(() => {});
    }
  }
  // What browsers count as the player's gesture: a key, a mouse button pressed, a finger or pen
  // lifted (pointerup; touchend on iOS). A finger put down is not one yet.
  window.addEventListener('keydown', resumeSound, true);
  window.addEventListener('pointerdown', event => {
    if (event.pointerType === 'mouse') resumeSound();
  }, true);
  window.addEventListener('pointerup', resumeSound, true);
  window.addEventListener('touchend', resumeSound, true);

  // A hidden page (another tab chosen, the browser minimised) holds the sound and lets it go on
  // when shown. The page does it, not the game: the game's frames wait for the browser's
  // animation frames, which stop while the page is hidden. Once the game has ended its sound
  // stays silent.
  let soundEnded = false;
  document.addEventListener('visibilitychange', () => {
    const audioContext = window.Module.audioContext;
    if (!audioContext || soundEnded) return;
    if (document.hidden) audioContext.suspend().catch(() => {});
    else audioContext.resume().catch(() => {});
  });
  function endSound() {
    soundEnded = true;
    if (window.Module.audioContext) window.Module.audioContext.close().catch(() => {});
  }

  // A file of the game that cannot be loaded (the host lost it, the network went away) is named
  // on the page, instead of a loading bar that never ends. The game's code (tessarun.js) is a
  // script element: its failure is an error event that does not bubble, seen here in the
  // capturing phase. The data (tessarun.data) is fetched by emscripten's loader, which throws
  // an error naming the file, uncaught. The wasm is fetched by Module.instantiateWasm below.
  const GameFiles = ['tessarun.js', 'tessarun.wasm', 'tessarun.data'];
  let gameStarted = false;
  function fileNotLoaded(file) {
    if (gameStarted || !message.hidden) return;  // the first file missing is the one named
    loading.hidden = true;
    showMessage(`The game's file ${file} could not be loaded.\nReloading the page may help.`);
    element('again').textContent = 'Reload';
    element('again').hidden = false;
  }
  window.addEventListener('error', event => {
    const script = event.target instanceof HTMLScriptElement ? event.target.src : '';
    const named = script || (event instanceof ErrorEvent ? String(event.message) : '');
    const file = GameFiles.find(name => named.split(/[/?#\s]/).includes(name));
    if (!file || gameStarted) return;
    event.preventDefault();  // the page says it; no "uncaught error" besides
    fileNotLoaded(file);
  }, true);

  // The site kept for playing offline (sw.js), asked for once the game shows and its sounds
  // have come (sound.cpp fetches them as the game starts): then the worker's downloads do not
  // compete with the game's, and the browser holds the page's files already. A new version's
  // worker, installed meanwhile, is let take over now that this page holds all it loads; the
  // next visit plays that version (see sw.js).
  function keepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').then(registration => {
      // A new worker waits once it holds its version's files ("installed").
      const takeOverOnceInstalled = worker => {
        if (!worker) return;
        const takeOver = () => {
          if (worker.state === 'installed') worker.postMessage('take-over');
        };
        takeOver();
        worker.addEventListener('statechange', takeOver);
      };
      takeOverOnceInstalled(registration.waiting);
      takeOverOnceInstalled(registration.installing);
      registration.addEventListener('updatefound', () => takeOverOnceInstalled(registration.installing));
      // A page the worker served looks for a new version now: the browser does it by itself
      // only some seconds after the page has loaded, or later on a busy page. Offline there is
      // none to find.
      if (navigator.serviceWorker.controller) registration.update().catch(() => {});
    }).catch(error => {
      console.warn('Tessarun: the game cannot be kept for playing offline: ' + error);
    });
  }

  // The page's controls by keyboard. While one has the focus its keys are its own (keyboard.cpp):
  // Tab goes on to the next, Enter and Space press it. A control pressed by a mouse or a finger
  // gives the keys back to the game at once (Space would press it again); one pressed by a key
  // keeps the focus, for the next key. Escape on a control gives them back to the game, which
  // does not see that Escape (in play it would leave the game).
  function leftByPointer(event) {
    if (event.detail > 0) event.currentTarget.blur();  // a click by a key counts none
  }
  window.addEventListener('keydown', event => {
    const target = event.target;
    if (event.code !== 'Escape' || !(target instanceof HTMLElement) || target === document.body ||
        target.id === 'game') return;
    event.preventDefault();
    event.stopImmediatePropagation();  // the game listens on the window too, after the page
    element('game').focus();
  });

  // No Fullscreen API (an iPhone), or none allowed here: no button for it.
  if (!document.fullscreenEnabled) element('fullscreen').hidden = true;
  element('fullscreen').addEventListener('click', event => {
    toggleFullscreen();
    leftByPointer(event);
  });
  element('again').addEventListener('click', () => location.reload());

  window.Module = {
    pageScriptAt: performance.now(),  // for the measurements: when the page's own script ran
    // The game decodes its own pictures and sound: the browser is not to decode them again
    // as the files arrive.
    noImageDecoding: true,
    noAudioDecoding: true,
    showMessage: showMessage,
    leftByPointer: leftByPointer,
    // The game's stderr, on the console as emscripten puts it, each line shortened as messages are.
    printErr: line => console.warn(shortened(line)),
    toggleFullscreen: toggleFullscreen,
    // "Downloading data... (loaded/total)" while tessarun.data loads. The bytes loaded are
    // the data's own, but the total is the download's Content-Length where the browser gives
    // one, which is the compressed size where the host gzips: the build's figure is the true one.
    setStatus: status => {
      const parts = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(status || '');
      if (parts) progress.value = Number(parts[1]) / (Number(built.dataBytes) || Number(parts[2]));
    },
    // The game's code, compiled while it downloads (as emscripten does it), or once it is all
    // there where the host does not call it application/wasm; a file that cannot be loaded is
    // named on the page.
    instantiateWasm: (imports, receiveInstance) => {
      const file = 'tessarun.wasm';
      fetch(file, {credentials: 'same-origin'}).then(response => {
        if (!response.ok) throw new Error(`${file}: ${response.status} ${response.statusText}`);
        return WebAssembly.instantiateStreaming(response.clone(), imports).catch(() =>
            response.arrayBuffer().then(bytes => WebAssembly.instantiate(bytes, imports)));
      }).then(result => receiveInstance(result.instance, result.module), error => {
        console.warn(`Tessarun: ${file} cannot be loaded: ${error}`);
        fileNotLoaded(file);
      });
      return {};
    },
    onRuntimeInitialized: () => {
      gameStarted = true;
      Module.runtimeReadyAt = performance.now();  // for the measurements
      progress.value = 1;
    },
    onFirstFrame: () => {
      loading.hidden = true;
      Promise.allSettled(window.Module.soundsLoading || []).then(keepForOffline);
    },
    // Where the desktop game would close its window: the page says so and offers another game.
    onExit: status => {
      endSound();
      loading.hidden = true;
      element('ended').hidden = false;
      element('again').hidden = false;
      message.hidden = false;
      element('again').focus();
      window.tessarunExitStatus = status;
    },
    onAbort: what => {
      endSound();
      loading.hidden = true;
      showMessage('Tessarun has stopped: ' + what);
      element('again').hidden = false;
    },
  };
})();
