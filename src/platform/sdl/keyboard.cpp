// Keys: the game asks by DirectInput scan code; SDL's scancodes name the same physical keys.
// A table of the keys the game uses is clearer than SDL's Windows scancode table, where the
// extended codes of the arrow keys (0xCB, 0xCD) would read as keypad keys. Scan codes name the
// place of a key, not its letter: B is the key where B lies on a US keyboard, whatever the
// layout prints on it. The keypad's Enter is Enter too.
//
// A gamepad may hold the same keys (gamepad.cpp): a key is down while the keyboard or a pad
// holds it.
//
// F11 and Alt+Enter switch fullscreen on and off, and belong to the window, not the game: the
// Enter of an Alt+Enter is not seen as held until it has been let go, so it never starts a game.
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/gamepad.h"

namespace {

struct KeyName {
  int directInput;
  SDL_Scancode sdl;
  SDL_Scancode alsoSdl;  // a second key that does the same, or SDL_SCANCODE_UNKNOWN
};

constexpr KeyName Keys[] = {
    {KeyEscape, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_UNKNOWN},
    {KeyEnter, SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER},
    {KeyB, SDL_SCANCODE_B, SDL_SCANCODE_UNKNOWN},
    {KeySpace, SDL_SCANCODE_SPACE, SDL_SCANCODE_UNKNOWN},
    {KeyLeft, SDL_SCANCODE_LEFT, SDL_SCANCODE_UNKNOWN},
    {KeyRight, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN},
    {KeyUp, SDL_SCANCODE_UP, SDL_SCANCODE_UNKNOWN},
    {KeyDown, SDL_SCANCODE_DOWN, SDL_SCANCODE_UNKNOWN},
    {KeyPageUp, SDL_SCANCODE_PAGEUP, SDL_SCANCODE_UNKNOWN},
    {KeyPageDown, SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_UNKNOWN},
    {KeyHome, SDL_SCANCODE_HOME, SDL_SCANCODE_UNKNOWN},
};

bool IsEnter(SDL_Scancode code) {
  return code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
}

// The Enter of an Alt+Enter, held still.
bool enterTakenByWindow = false;

bool KeyboardHolds(const KeyName& name) {
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  const auto held = [&](SDL_Scancode code) {
    return code != SDL_SCANCODE_UNKNOWN && code < count && state[code];
  };
  const bool down = held(name.sdl) || held(name.alsoSdl);
  if (name.directInput != KeyEnter) return down;
  // An Enter let go while the window had no focus sends no key-up: the state says so instead.
  if (!down) enterTakenByWindow = false;
  return down && !enterTakenByWindow;
}

}  // namespace

namespace tessarun::sdl {

void HandleKey(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  if (key.type == SDL_KEYUP) {
    if (IsEnter(code)) enterTakenByWindow = false;
    return;
  }
  const bool altEnter = IsEnter(code) && (key.keysym.mod & KMOD_ALT);
  if (altEnter) enterTakenByWindow = true;
  if ((altEnter || code == SDL_SCANCODE_F11) && !key.repeat) ToggleFullscreen();
}

}  // namespace tessarun::sdl

// SDL's key and pad states are brought up to date by the event pumping of PumpMessages.
int IsKeyDown(int key) {
  if (!tessarun::sdl::Window()) return 0;
  for (const KeyName& name : Keys)
    if (name.directInput == key) return KeyboardHolds(name) || tessarun::sdl::GamepadHoldsKey(key);
  return 0;
}
