// Keys: the game asks by DirectInput scan code; SDL's scancodes name the same physical keys.
// A table of the six keys the game uses is clearer than SDL's Windows scancode table, where the
// extended codes of the arrow keys (0xCB, 0xCD) would read as keypad keys.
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

}  // namespace

// SDL's key state is brought up to date by the event pumping of PumpMessages.
int IsKeyDown(int key) {
  if (!tessarun::sdl::Window()) return 0;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (const KeyName& name : Keys)
    if (name.directInput == key) return name.sdl < count && state[name.sdl] ? 1 : 0;
  return 0;
}
