// Gamepads, through SDL's game controller API, which names the buttons of any known pad by
// their place on an Xbox pad. A pad holds the same six keys as the keyboard, and either may
// hold a key: IsKeyDown asks both.
//
//   D-pad left and right, or the left stick   Left, Right
//   south button (A on an Xbox pad)           B: jump
//   west button (X on an Xbox pad)            Space: fire, and back to the title
//   Start                                     Enter
//   Back / Select                             Escape
//   D-pad up and down                         Up, Down         (watching a run: the speed)
//   left and right shoulder                   PageUp, PageDown (watching: 5 s back and on)
//   north button (Y on an Xbox pad)           Home             (watching: back to the start)
//
// Pads may be plugged in before the game starts or at any moment during it, and pulled out;
// any number may be open at once. Their state is read when asked, as SDL brought it up to date
// in the last event pumping, just as the keyboard's is.
#include "platform/sdl/gamepad.h"

#include <vector>

#include "platform/platform.h"

namespace tessarun::sdl {

namespace {

// The left stick counts as Left or Right beyond a quarter of its travel: worn sticks rest up to
// about a tenth off centre, and a quarter still answers a light push.
constexpr Sint16 StickDeadZone = 8192;

struct PadButton {
  int key;
  SDL_GameControllerButton button;
};

constexpr PadButton PadButtons[] = {
    {KeyLeft, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {KeyRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    {KeyB, SDL_CONTROLLER_BUTTON_A},
    {KeySpace, SDL_CONTROLLER_BUTTON_X},
    {KeyEnter, SDL_CONTROLLER_BUTTON_START},
    {KeyEscape, SDL_CONTROLLER_BUTTON_BACK},
    // Read only while a run is watched: the speed, seeking back and on, back to the start.
    {KeyUp, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {KeyDown, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {KeyPageUp, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {KeyPageDown, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {KeyHome, SDL_CONTROLLER_BUTTON_Y},
};

std::vector<SDL_GameController*> pads;
bool started = false;

bool Holds(SDL_GameController* pad, int key) {
  for (const PadButton& button : PadButtons)
    if (button.key == key && SDL_GameControllerGetButton(pad, button.button)) return true;
  const Sint16 x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
  return (key == KeyLeft && x < -StickDeadZone) || (key == KeyRight && x > StickDeadZone);
}

void Open(int deviceIndex) {
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) return;
  // SDL gives the same pad again where it is already open; it is kept once.
  for (SDL_GameController* open : pads)
    if (open == pad) {
      SDL_GameControllerClose(pad);
      return;
    }
  pads.push_back(pad);
}

void Close(SDL_JoystickID id) {
  for (auto it = pads.begin(); it != pads.end(); ++it)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
      SDL_GameControllerClose(*it);
      pads.erase(it);
      return;
    }
}

}  // namespace

void StartGamepads() {
  // SDL ignores pads while none of its windows has the keyboard focus. The game decides itself
  // when it stands still (events.cpp): a window that never got focus, on a display without a
  // window manager, counts as active, and there the pad must play as the keyboard does.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Without game controller support (a system with no joystick driver) the keyboard still plays.
  started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void StopGamepads() {
  for (SDL_GameController* pad : pads) SDL_GameControllerClose(pad);
  pads.clear();
  if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started = false;
}

void HandleGamepadEvent(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED)
    Open(event.cdevice.which);
  else if (event.type == SDL_CONTROLLERDEVICEREMOVED)
    Close(event.cdevice.which);
}

bool GamepadHoldsKey(int key) {
  for (SDL_GameController* pad : pads)
    if (Holds(pad, key)) return true;
  return false;
}

}  // namespace tessarun::sdl
