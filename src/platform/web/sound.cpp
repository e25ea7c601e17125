// Sound in the browser: WebAudio. LoadSound hands the file's bytes to the browser, which decodes
// the MP3 on its own (in an OfflineAudioContext, made at once) while the game goes on. Each sound
// plays at most maxPlays times at once; one more play stops the oldest. Browsers let sound start
// only after the player's first key or click: the page makes the AudioContext then (page.js),
// and plays asked for before it, or before their sound was decoded, start once both are there,
// from their beginning: the title music starts at the first key. The page holds the sound while
// it is hidden and silences it once the game has ended (page.js). No WebAudio: LoadSound gives
// -1, and the game plays silently.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "platform/web/backend.h"

namespace tessarun::web {

namespace {

int soundCount = 0;

EM_JS(int, StartDecoding, (int handle, const uint8_t* bytes, int length, int maxPlays), {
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
  // decodeAudioData takes the buffer it is given away: it gets a copy.
  const copy = HEAPU8.slice(bytes, bytes + length).buffer;
  decoder.decodeAudioData(copy).then(buffer => {
    sound.buffer = buffer;
    start(sound);
  }).catch(error => console.error('tessarun: cannot decode the sound: ' + error));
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
