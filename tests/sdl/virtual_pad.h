// A gamepad for tests: SDL's virtual joystick, held button by button from the test.
#pragma once

#include <SDL.h>

// A pad as SDL's game controller API sees it: every button and axis of an Xbox pad, so that
// virtual button i is controller button i and virtual axis i controller axis i. Plugged in when
// made (the joystick subsystem must be started), pulled out when destroyed or unplugged.
class VirtualPad {
 public:
  VirtualPad();
  ~VirtualPad() { Unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  void Button(SDL_GameControllerButton button, bool down);
  void StickX(Sint16 x);
  void Unplug();

 private:
  SDL_Joystick* joystick_ = nullptr;
};
