// The virtual pad of the tests: see virtual_pad.h.
#include "sdl/virtual_pad.h"

#include <gtest/gtest.h>

VirtualPad::VirtualPad() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
  // Each mask has one bit per button or axis from bit 0 up: 15 buttons give 0x7FFF, 6 axes give
  // 0x3F.
  desc.button_mask = (1u << desc.nbuttons) - 1;
  desc.axis_mask = (1u << desc.naxes) - 1;
  desc.name = "Tessarun test pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  EXPECT_GE(index, 0) << SDL_GetError();
  joystick_ = SDL_JoystickOpen(index);
  EXPECT_NE(joystick_, nullptr) << SDL_GetError();
}

// SDL applies the value at its next joystick update, so a press is not seen before events are
// pumped.
void VirtualPad::Button(SDL_GameControllerButton button, bool down) {
  SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
}

void VirtualPad::StickX(Sint16 x) {
  SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, x);
}

void VirtualPad::Unplug() {
  if (!joystick_) return;
  // The instance ID is read while the handle is still open, because SDL detaches by device index,
  // which can shift as joysticks come and go.
  const int instance = SDL_JoystickInstanceID(joystick_);
  SDL_JoystickClose(joystick_);
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == instance) SDL_JoystickDetachVirtual(i);
  joystick_ = nullptr;
}
