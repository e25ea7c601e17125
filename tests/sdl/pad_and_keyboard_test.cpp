// The keyboard and a gamepad together, in a real window on a real X display (run by
// tests/e2e/pad_and_keyboard_test.sh on Xvfb, whose real key events xdotool makes): a key is
// down while the keyboard or the pad holds it, and stays down while the other still does.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "sdl/virtual_pad.h"

namespace {

// Events pumped as the game's frames do, until the game reads `key` as `down` (a real key
// event takes a moment to come back from the X server); 2 s at most.
bool Reads(int key, bool down) {
  for (int frame = 0; frame < 120; ++frame) {
    if (PumpMessages() != 0) return false;
    if ((IsKeyDown(key) == 1) == down) return true;
    SDL_Delay(16);
  }
  return false;
}

void Keyboard(const char* action, const char* key) {
  const std::string command = std::string("xdotool ") + action + " " + key;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(PadAndKeyboard, EitherHoldsAKey) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run on an X display";
  SetWindowed(1);
  SetWindowInterior(640, 360);
  SetWindowTitle("Tessarun");
  ASSERT_EQ(InitPlatform(), 0) << PlatformError();
  SetScreenMode(1920, 1080, 32, 60);
  ASSERT_TRUE(Reads(KeyRight, false));
  VirtualPad pad;

  // The pad holds Right, the keyboard B: both are down.
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  Keyboard("keydown", "b");
  EXPECT_TRUE(Reads(KeyRight, true));
  EXPECT_TRUE(Reads(KeyB, true));
  // The keyboard holds Right too; the pad lets go: Right stays down.
  Keyboard("keydown", "Right");
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  EXPECT_TRUE(Reads(KeyRight, true));
  for (int frame = 0; frame < 10; ++frame) {
    ASSERT_EQ(PumpMessages(), 0);
    EXPECT_EQ(IsKeyDown(KeyRight), 1) << "frame " << frame;
  }
  // The keyboard lets go of Right: up. Of B while the pad's A holds it: B stays down.
  Keyboard("keyup", "Right");
  EXPECT_TRUE(Reads(KeyRight, false));
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  Keyboard("keyup", "b");
  for (int frame = 0; frame < 10; ++frame) {
    ASSERT_EQ(PumpMessages(), 0);
    EXPECT_EQ(IsKeyDown(KeyB), 1) << "frame " << frame;
  }
  pad.Button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_TRUE(Reads(KeyB, false));
  // The keypad's Enter is Enter; the pad's Start too.
  Keyboard("keydown", "KP_Enter");
  EXPECT_TRUE(Reads(KeyEnter, true));
  Keyboard("keyup", "KP_Enter");
  EXPECT_TRUE(Reads(KeyEnter, false));
  pad.Button(SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_TRUE(Reads(KeyEnter, true));
  pad.Unplug();
  EXPECT_TRUE(Reads(KeyEnter, false));
  EndPlatform();
}

}  // namespace
