// Sound: MP3 files decoded once, at load, into memory (a Mix_Chunk), so playing costs no
// decoding; each sound gets its own group of mixer channels, one per play that may overlap.
//
// When every channel of a sound is busy, a new play takes over the one that has played longest:
// the newest play is the one the player just asked for, and the oldest is the nearest its end.
//
// Sound is optional: without a sound device, or when it fails to open, the game plays silently
// and LoadSound gives -1.
#include <SDL_mixer.h>

#include <vector>

#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace tessarun::sdl {

namespace {

// More overlapping plays of one sound than anyone could tell apart.
constexpr int MaxPlaysPerSound = 32;

struct Sound {
  Mix_Chunk* chunk;
  int firstChannel;
  int channels;
};

struct SoundState {
  bool open = false;
  int channelsInUse = 0;
  std::vector<Sound> sounds;  // handle n is sounds[n - 1]
};

SoundState sound;

const Sound* Find(int handle) {
  if (!sound.open || handle <= 0 || handle > static_cast<int>(sound.sounds.size())) return nullptr;
  return &sound.sounds[static_cast<size_t>(handle - 1)];
}

}  // namespace

void OpenSound() {
  if (sound.open) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  Mix_Init(MIX_INIT_MP3);
  // A short buffer: a sound starts within about 20 ms of being asked for.
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(0);
  sound = SoundState{};
  sound.open = true;
}

void CloseSound() {
  if (!sound.open) return;
  Mix_HaltChannel(-1);
  for (const Sound& each : sound.sounds) Mix_FreeChunk(each.chunk);
  sound = SoundState{};
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void PauseSound(bool paused) {
  if (!sound.open) return;
  if (paused) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
}

}  // namespace tessarun::sdl

using namespace tessarun::sdl;

int LoadSound(const char* path, int maxPlays) {
  if (!sound.open || !path) return -1;
  Mix_Chunk* chunk = Mix_LoadWAV(path);
  if (!chunk) return -1;
  const int channels = maxPlays < 1 ? 1 : maxPlays > MaxPlaysPerSound ? MaxPlaysPerSound : maxPlays;
  const int first = sound.channelsInUse;
  if (Mix_AllocateChannels(first + channels) != first + channels) {
    Mix_FreeChunk(chunk);
    return -1;
  }
  sound.channelsInUse = first + channels;
  sound.sounds.push_back({chunk, first, channels});
  const int handle = static_cast<int>(sound.sounds.size());
  Mix_GroupChannels(first, first + channels - 1, handle);
  return handle;
}

int PlaySoundOnce(int handle) {
  const Sound* played = Find(handle);
  if (!played) return -1;
  int channel = Mix_GroupAvailable(handle);
  if (channel < 0) channel = Mix_GroupOldest(handle);
  if (channel < 0) channel = played->firstChannel;
  return Mix_PlayChannel(channel, played->chunk, 0) < 0 ? -1 : 0;
}

int StopSound(int handle) {
  if (!Find(handle)) return -1;
  Mix_HaltGroup(handle);
  return 0;
}
