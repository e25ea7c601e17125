// Gamepads in the browser, through the Gamepad API, read once a frame by PumpMessages (the API
// has no events for buttons: a pad is polled, as the desktop's SDL polls it). A pad holds the
// same six keys as the keyboard, by the same buttons as on the desktop, and either may hold a
// key; a pad used at any moment plays, beside the keyboard and the touch controls.
//
//   D-pad left and right (buttons 14, 15), or the left stick   Left, Right
//   A, the lower face button (0)                               B: jump
//   X, the left face button (2)                                Space: fire, and back to the title
//   Start (9)                                                  Enter
//   Back / Select (8)                                          Escape
//   D-pad up and down (12, 13)        Up, Down          (watching a run: the speed)
//   left and right shoulder (4, 5)    PageUp, PageDown  (watching: 5 s back and on)
//   Y, the upper face button (3)      Home              (watching: back to the start)
//
// The numbers are the browser's "standard" mapping, the layout of an Xbox pad, which browsers
// give every pad they know. A pad they do not know has its buttons in an order of its own: it
// is left out rather than played with wrong buttons.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstring>
#include <iterator>

#include "platform/platform.h"
#include "platform/web/backend.h"

namespace tessarun::web {

namespace {

// The left stick counts as Left or Right beyond a quarter of its travel, as on the desktop:
// worn sticks rest up to about a tenth off centre, and a quarter still answers a light push.
constexpr double StickDeadZone = 0.25;

struct PadButton {
  int key;
  int button;  // in the standard mapping
};

constexpr PadButton PadButtons[] = {
    {KeyLeft, 14}, {KeyRight, 15}, {KeyB, 0}, {KeySpace, 2}, {KeyEnter, 9}, {KeyEscape, 8},
    // Read only while a run is watched, as on the desktop.
    {KeyUp, 12}, {KeyDown, 13}, {KeyPageUp, 4}, {KeyPageDown, 5}, {KeyHome, 3},
};

bool held[std::size(PadButtons)] = {};

// A page whose embedding forbids pads throws at the first look: it is asked once, and then
// never again.
EM_JS(int, GamepadsAllowed, (), {
  try {
    return navigator.getGamepads && navigator.getGamepads() ? 1 : 0;
  } catch (error) {
    return 0;
  }
});

// A pad that starts to hold a key tells the page, which hides its touch controls.
EM_JS(void, TellPageGamepadUsed, (), {
  if (Module['onGamepadUsed']) Module['onGamepadUsed']();
});

bool Holds(const EmscriptenGamepadEvent& pad, const PadButton& button) {
  if (button.button < pad.numButtons && pad.digitalButton[button.button]) return true;
  const double x = pad.numAxes > 0 ? pad.axis[0] : 0.0;
  return (button.key == KeyLeft && x < -StickDeadZone) ||
         (button.key == KeyRight && x > StickDeadZone);
}

}  // namespace

void ReadGamepads() {
  static const bool allowed = GamepadsAllowed() != 0;
  bool now[std::size(PadButtons)] = {};
  if (allowed && emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) {
    static EmscriptenGamepadEvent pad;  // 1.4 kB: kept off the stack
    const int count = emscripten_get_num_gamepads();
    for (int index = 0; index < count; ++index) {
      // An empty place is a pad pulled out.
      if (emscripten_get_gamepad_status(index, &pad) != EMSCRIPTEN_RESULT_SUCCESS) continue;
      if (!pad.connected || std::strcmp(pad.mapping, "standard") != 0) continue;
      for (size_t i = 0; i < std::size(PadButtons); ++i)
        now[i] = now[i] || Holds(pad, PadButtons[i]);
    }
  }
  bool pressed = false;
  for (size_t i = 0; i < std::size(PadButtons); ++i) {
    pressed = pressed || (now[i] && !held[i]);
    held[i] = now[i];
  }
  if (pressed) TellPageGamepadUsed();
}

bool GamepadHoldsKey(int key) {
  for (size_t i = 0; i < std::size(PadButtons); ++i)
    if (PadButtons[i].key == key && held[i]) return true;
  return false;
}

}  // namespace tessarun::web
