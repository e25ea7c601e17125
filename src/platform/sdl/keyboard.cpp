// Keys: the game asks by DirectInput scan code; SDL's scancodes name the same physical keys.
// A table of the six keys the game uses is clearer than SDL's Windows scancode table, where the
// extended codes of the arrow keys (0xCB, 0xCD) would read as keypad keys.
//
// F11 and Alt+Enter switch fullscreen on and off, and belong to the window, not the game: the
// Enter of an Alt+Enter is not seen as held until it has been let go, so it never starts a game.
#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace {

struct KeyName {
  int directInput;
  SDL_Scancode sdl;
};

constexpr KeyName Keys[] = {
    {KeyEscape, SDL_SCANCODE_ESCAPE}, {KeyEnter, SDL_SCANCODE_RETURN},
    {KeyB, SDL_SCANCODE_B},           {KeySpace, SDL_SCANCODE_SPACE},
    {KeyLeft, SDL_SCANCODE_LEFT},     {KeyRight, SDL_SCANCODE_RIGHT},
};

// The Enter of an Alt+Enter, held still.
bool enterTakenByWindow = false;

}  // namespace

namespace tessarun::sdl {

void HandleKey(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  if (key.type == SDL_KEYUP) {
    if (code == SDL_SCANCODE_RETURN) enterTakenByWindow = false;
    return;
  }
  const bool altEnter = code == SDL_SCANCODE_RETURN && (key.keysym.mod & KMOD_ALT);
  if (altEnter) enterTakenByWindow = true;
  if ((altEnter || code == SDL_SCANCODE_F11) && !key.repeat) ToggleFullscreen();
}

}  // namespace tessarun::sdl

// SDL's key state is brought up to date by the event pumping of PumpMessages.
int IsKeyDown(int key) {
  if (!tessarun::sdl::Window()) return 0;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (const KeyName& name : Keys) {
    if (name.directInput != key) continue;
    const bool down = name.sdl < count && state[name.sdl];
    // A key let go while the window had no focus sends no key-up: the state says so instead.
    if (name.sdl == SDL_SCANCODE_RETURN && !down) enterTakenByWindow = false;
    return down && !(name.sdl == SDL_SCANCODE_RETURN && enterTakenByWindow) ? 1 : 0;
  }
  return 0;
}
