// Gamepads beside the keyboard: what gamepad.cpp offers the other files of the SDL backend.
#pragma once

#include <SDL.h>

namespace tessarun::sdl {

// Starts SDL's game controller support; pads already plugged in arrive as device events.
void StartGamepads();
// Closes every pad and SDL's game controller support.
void StopGamepads();
// A pad plugged in or pulled out. Other events are left alone.
void HandleGamepadEvent(const SDL_Event& event);
// Whether some open pad holds the game's key (a DirectInput scan code, as IsKeyDown asks).
bool GamepadHoldsKey(int key);

}  // namespace tessarun::sdl
