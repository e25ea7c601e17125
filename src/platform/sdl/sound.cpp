// Sound: MP3 files decoded once into memory (a Mix_Chunk), so playing costs no decoding; each
// sound gets its own group of mixer channels, one per play that may overlap.
//
// Decoding a minute of music takes longer than the rest of start-up, so it runs on a thread of
// its own, below the game's thread in priority (thread_priority.cpp), while the game goes on:
// a play asked for before the decoding is done starts the moment it is (checked between
// frames), which is a few frames into the title at worst. A file that is missing, or is not
// MP3 (or WAV/OGG) by its first bytes, gives -1 at once.
//
// When every channel of a sound is busy, a new play takes over the one that has played longest:
// the newest play is the one the player just asked for, and the oldest is the nearest its end.
//
// Sound is optional: without a sound device, or when it fails to open, the game plays silently
// and LoadSound gives -1.
#include <SDL_mixer.h>

#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace tessarun::sdl {

namespace {

// More overlapping plays of one sound than anyone could tell apart.
constexpr int MaxPlaysPerSound = 32;

struct Sound {
  std::future<Mix_Chunk*> decoding;
  std::thread decoder;
  Mix_Chunk* chunk = nullptr;
  bool decoded = false;
  int waitingPlays = 0;  // asked for before the decoding was done
  int firstChannel = 0;
  int channels = 0;
  ~Sound() {
    if (decoder.joinable()) decoder.join();
  }
};

struct SoundState {
  bool open = false;
  int channelsInUse = 0;
  std::vector<std::unique_ptr<Sound>> sounds;  // handle n is sounds[n - 1]
};

SoundState sound;

Sound* Find(int handle) {
  if (!sound.open || handle <= 0 || handle > static_cast<int>(sound.sounds.size())) return nullptr;
  return sound.sounds[static_cast<size_t>(handle - 1)].get();
}

// A file that can be sound by its first bytes: ID3 tag or MPEG frame sync, RIFF, Ogg.
bool LooksLikeSound(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  unsigned char head[4] = {};
  const size_t read = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  if (read < 4) return false;
  return std::memcmp(head, "ID3", 3) == 0 || (head[0] == 0xFF && (head[1] & 0xE0) == 0xE0) ||
         std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "OggS", 4) == 0;
}

void Play(int handle, const Sound& played) {
  int channel = Mix_GroupAvailable(handle);
  if (channel < 0) channel = Mix_GroupOldest(handle);
  if (channel < 0) channel = played.firstChannel;
  Mix_PlayChannel(channel, played.chunk, 0);
}

// Takes the decoded chunk once it is there; with `wait`, waits for it.
void Settle(Sound& each, bool wait) {
  if (each.decoded) return;
  if (!wait && each.decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  each.chunk = each.decoding.get();
  each.decoder.join();
  each.decoded = true;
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
  // A sound still being decoded is not waited for: the player who closes the window in the
  // first moments would wait for a minute of music. Its decoder finishes by itself, so the
  // mixer it decodes with stays open until the process ends.
  bool stillDecoding = false;
  for (auto& each : sound.sounds) {
    Settle(*each, false);
    if (each->chunk) Mix_FreeChunk(each->chunk);
    if (!each->decoded) {
      each->decoder.detach();
      stillDecoding = true;
    }
  }
  sound = SoundState{};
  if (stillDecoding) return;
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

void StartWaitingPlays() {
  for (size_t i = 0; i < sound.sounds.size(); ++i) {
    Sound& each = *sound.sounds[i];
    if (each.decoded || each.waitingPlays == 0) continue;
    Settle(each, false);
    if (!each.decoded) continue;
    const int handle = static_cast<int>(i + 1);
    for (; each.waitingPlays > 0; --each.waitingPlays)
      if (each.chunk) Play(handle, each);
  }
}

}  // namespace tessarun::sdl

using namespace tessarun::sdl;

int LoadSound(const char* path, int maxPlays) {
  if (!sound.open || !path || !LooksLikeSound(path)) return -1;
  const int channels = maxPlays < 1 ? 1 : maxPlays > MaxPlaysPerSound ? MaxPlaysPerSound : maxPlays;
  const int first = sound.channelsInUse;
  if (Mix_AllocateChannels(first + channels) != first + channels) return -1;
  sound.channelsInUse = first + channels;

  auto loaded = std::make_unique<Sound>();
  std::packaged_task<Mix_Chunk*()> decode([name = std::string(path)] {
    LowerThisThreadsPriority();
    return Mix_LoadWAV(name.c_str());
  });
  loaded->decoding = decode.get_future();
  loaded->decoder = std::thread(std::move(decode));
  loaded->firstChannel = first;
  loaded->channels = channels;
  sound.sounds.push_back(std::move(loaded));
  const int handle = static_cast<int>(sound.sounds.size());
  Mix_GroupChannels(first, first + channels - 1, handle);
  return handle;
}

int PlaySoundOnce(int handle) {
  Sound* played = Find(handle);
  if (!played) return -1;
  Settle(*played, false);
  if (!played->decoded) {
    // Started as soon as the decoding is done; more than the sound's channels would only cut
    // each other off.
    if (played->waitingPlays < played->channels) ++played->waitingPlays;
    return 0;
  }
  if (!played->chunk) return -1;
  Play(handle, *played);
  return 0;
}

int StopSound(int handle) {
  Sound* stopped = Find(handle);
  if (!stopped) return -1;
  stopped->waitingPlays = 0;
  Mix_HaltGroup(handle);
  return 0;
}
