// Sound in the browser: WebAudio. A sound's bytes are a file of the site, fetched by LoadSound
// and decoded by the browser on its own (in an OfflineAudioContext, made at once) while the game
// goes on. They are not in the data package, which must be whole before the game starts: the
// 1.2 MB of title music would hold a first visit's first frame back by a second at 10 Mbit/s.
// The package holds an empty stand-in of each sound file (cmake: the build makes them), so the
// game finds the file where it looks, and a file it does not have gives -1 at once, as on the
// desktop; one the site cannot give leaves the game silent, with a warning naming it. Each sound
// plays at most maxPlays times at once; one more play stops the oldest. Browsers let sound start
// only after the player's first key or click: the page makes the AudioContext then (page.js),
// and plays asked for before it, or before their sound was decoded, start once both are there,
// from their beginning: the title music starts at the first key. The page holds the sound while
// it is hidden and silences it once the game has ended (page.js). No WebAudio: LoadSound gives
// -1, and the game plays silently.
#include <emscripten/emscripten.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/web/backend.h"

namespace tessarun::web {

namespace {

int soundCount = 0;

EM_JS(int, StartLoading, (int handle, const char* path, int maxPlays), {
  let decoder = Module['soundDecoder'];
  try {
    if (!decoder) decoder = Module['soundDecoder'] = new OfflineAudioContext(2, 1, 44100);
  } catch (error) {
    return 0;
  }
  const sounds = Module['sounds'] || (Module['sounds'] = {});
  const sound = sounds[handle] = {buffer : null, playing : [], waiting : 0, maxPlays : maxPlays};
  // Starts the plays asked for once the sound is decoded and the page has its AudioContext.
  const start = sound => {
    const context = Module['audioContext'];
    if (!sound.buffer || !context) return;
    for (; sound.waiting > 0; --sound.waiting) {
      if (sound.playing.length >= sound.maxPlays) sound.playing.shift().stop();
      const source = context.createBufferSource();
      source.buffer = sound.buffer;
      source.connect(context.destination);
      source.onended = () => {
        const at = sound.playing.indexOf(source);
        if (at >= 0) sound.playing.splice(at, 1);
      };
      sound.playing.push(source);
      source.start();
    }
  };
  Module['playSound'] = which => {
    const sound = Module['sounds'][which];
    sound.waiting = Math.min(sound.waiting + 1, sound.maxPlays);
    start(sound);
  };
  Module['onSoundStarted'] = () => Object.values(Module['sounds']).forEach(start);
  // Relative to the page, where the site keeps the game's files.
  let file = UTF8ToString(path);
  while (file.startsWith("/") || file.startsWith("./")) file = file.substring(file.indexOf("/") + 1);
  const download = fetch(file).then(response => {
    if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
    return response.arrayBuffer();
  });
  const decode = bytes => decoder.decodeAudioData(bytes).then(buffer => {
    sound.buffer = buffer;
    start(sound);
  }, error => console.error('tessarun: ' + file + ': cannot decode the sound: ' + error));
  const goOnWithout = error => console.warn('tessarun: ' + file + ': cannot load it from the site (' +
                                            error.message + '); the game goes on without it');
  download.then(decode, goOnWithout);
  // The page waits for the downloads before it keeps the site for offline (page.js): its
  // service worker would otherwise download the music a second time.
  (Module['soundsLoading'] = Module['soundsLoading'] || []).push(download);
  return 1;
});

EM_JS(void, PlayInBrowser, (int handle), { Module['playSound'](handle); });

EM_JS(void, StopInBrowser, (int handle), {
  const sound = Module['sounds'][handle];
  sound.waiting = 0;
  for (const source of sound.playing.splice(0)) source.stop();
});

bool ValidSound(int sound) { return sound > 0 && sound <= soundCount; }

}  // namespace

}  // namespace tessarun::web

using namespace tessarun::web;

int LoadSound(const char* path, int maxPlays) {
  if (!path || maxPlays <= 0) return -1;
  std::FILE* file = std::fopen(path, "rb");  // the stand-in, where the game has the file
  if (!file) return -1;
  std::fclose(file);
  if (!StartLoading(soundCount + 1, path, maxPlays)) return -1;
  return ++soundCount;
}

int PlaySoundOnce(int sound) {
  if (!ValidSound(sound)) return -1;
  PlayInBrowser(sound);
  return 0;
}

int StopSound(int sound) {
  if (!ValidSound(sound)) return -1;
  StopInBrowser(sound);
  return 0;
}
