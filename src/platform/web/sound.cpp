// Sound in the browser: WebAudio. LoadSound hands the file's bytes to the browser, which decodes
// the MP3 on its own while the game goes on; a play asked for before the decoding is done starts
// as soon as it is. Each sound plays at most maxPlays times at once; one more play stops the
// oldest. The browser keeps an AudioContext silent until the player first presses a key or
// clicks (its autoplay rule): plays started before that are heard from their beginning then,
// since the context's time stands still until it runs.
//
// The AudioContext may have been made by the page while the files loaded (making one blocks the
// page for a few hundred milliseconds); otherwise it is made here. No WebAudio: LoadSound
// gives -1, and the game plays silently.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "platform/web/backend.h"

namespace tessarun::web {

namespace {

int soundCount = 0;

EM_JS(int, StartDecoding, (int handle, const uint8_t* bytes, int length, int maxPlays), {
  let context = Module['audioContext'];
  try {
    if (!context) context = Module['audioContext'] = new AudioContext();
  } catch (error) {
    return 0;
  }
  const sounds = Module['sounds'] || (Module['sounds'] = {});
  const sound = sounds[handle] = {buffer : null, playing : [], waiting : 0, maxPlays : maxPlays};
  // decodeAudioData takes the buffer it is given away: it gets a copy.
  const copy = HEAPU8.slice(bytes, bytes + length).buffer;
  context.decodeAudioData(copy).then(buffer => {
    sound.buffer = buffer;
    for (; sound.waiting > 0; --sound.waiting) Module['playSound'](handle);
  }).catch(error => console.error('tessarun: cannot decode the sound: ' + error));
  Module['playSound'] = Module['playSound'] || function(which) {
    const sound = Module['sounds'][which];
    if (!sound.buffer) {
      sound.waiting = Math.min(sound.waiting + 1, sound.maxPlays);
      return;
    }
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
  };
  return 1;
});

EM_JS(void, PlayInBrowser, (int handle), { Module['playSound'](handle); });

EM_JS(void, StopInBrowser, (int handle), {
  const sound = Module['sounds'][handle];
  sound.waiting = 0;
  for (const source of sound.playing.splice(0)) source.stop();
});

EM_JS(void, PauseInBrowser, (int paused), {
  const context = Module['audioContext'];
  if (!context) return;
  if (paused) context.suspend();
  else context.resume();
});

bool ValidSound(int sound) { return sound > 0 && sound <= soundCount; }

}  // namespace

void PauseSound(bool paused) {
  if (soundCount > 0) PauseInBrowser(paused ? 1 : 0);
}

}  // namespace tessarun::web

using namespace tessarun::web;

int LoadSound(const char* path, int maxPlays) {
  if (!path || maxPlays <= 0) return -1;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return -1;
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  if (bytes.empty()) return -1;
  if (!StartDecoding(soundCount + 1, bytes.data(), static_cast<int>(bytes.size()), maxPlays))
    return -1;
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
