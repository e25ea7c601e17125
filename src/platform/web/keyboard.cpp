// IsKeyDown in the browser: the keys the game reads, by KeyboardEvent.code, that is by
// their place on the keyboard (B is where B lies on a US keyboard, whatever the layout), as on
// the desktop. Keys are listened for on the whole window, so they work without a first click.
// F11 toggles the page's fullscreen, as it toggles the desktop window's.
//
// The game's keys and F11 are kept from the browser (no page scrolling on Space or the arrows,
// no browser fullscreen on F11); every other key, Ctrl+R or F5 among them, still reaches it.
// While one of the page's controls has the focus (reached with Tab: a button, the shared link),
// the keys are the control's: Enter and Space press it, and the game sees none of them go down.
//
// A finger on the page's touch controls (touch.cpp) or a gamepad (gamepad.cpp) may hold the same
// keys: a key is down while any of them holds it, as on the desktop.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/web/backend.h"

namespace tessarun::web {

namespace {

struct KeyName {
  const char* code;  // KeyboardEvent.code
  int directInput;
};

// The last five are read only while a run is watched (shell/watch.h).
constexpr KeyName Keys[] = {
    {"Escape", KeyEscape},  {"Enter", KeyEnter},    {"NumpadEnter", KeyEnter}, {"KeyB", KeyB},
    {"Space", KeySpace},    {"ArrowLeft", KeyLeft}, {"ArrowRight", KeyRight},  {"ArrowUp", KeyUp},
    {"ArrowDown", KeyDown}, {"PageUp", KeyPageUp},  {"PageDown", KeyPageDown}, {"Home", KeyHome},
};
constexpr int KeyCount = sizeof Keys / sizeof Keys[0];

// Held keys by their entry in Keys: Enter and the keypad's Enter each count on their own.
bool held[KeyCount] = {};

// Through the page's own toggle (index.html), which the fullscreen button uses too.
EM_JS(void, ToggleFullscreen, (), {
  if (Module['toggleFullscreen']) Module['toggleFullscreen']();
});

// The game has the keys while the focus is on it (the canvas "game") or on nothing.
EM_JS(int, PageControlFocused, (), {
  const focused = document.activeElement;
  return focused && focused != document.body && focused.id != 'game' ? 1 : 0;
});

EM_BOOL KeyChanged(int type, const EmscriptenKeyboardEvent* event, void*) {
  const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  if (std::strcmp(event->code, "F11") == 0) {
    // Inside the key's own event handler, as the browser's Fullscreen API demands.
    if (down && !event->repeat) ToggleFullscreen();
    return EM_TRUE;
  }
  for (int i = 0; i < KeyCount; ++i) {
    if (std::strcmp(event->code, Keys[i].code) != 0) continue;
    // A key let go counts whatever has the focus, so that none sticks.
    const bool controls = PageControlFocused() != 0;
    held[i] = down && !controls;
    return controls ? EM_FALSE : EM_TRUE;
  }
  return EM_FALSE;
}

// Keys let go while the page had no focus are never reported: none counts as held after it.
EM_BOOL FocusLost(int, const EmscriptenFocusEvent*, void*) {
  for (bool& key : held) key = false;
  return EM_FALSE;
}

void Listen(em_key_callback_func keys, em_focus_callback_func focus) {
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(window, nullptr, EM_FALSE, keys);
  emscripten_set_keyup_callback(window, nullptr, EM_FALSE, keys);
  emscripten_set_blur_callback(window, nullptr, EM_FALSE, focus);
}

}  // namespace

void StartKeyboard() { Listen(KeyChanged, FocusLost); }

// Once the game has ended the page's own buttons get their keys back.
void StopKeyboard() {
  Listen(nullptr, nullptr);
  for (bool& key : held) key = false;
}

}  // namespace tessarun::web

using namespace tessarun::web;

int IsKeyDown(int key) {
  for (int i = 0; i < KeyCount; ++i)
    if (Keys[i].directInput == key && held[i]) return 1;
  return TouchHoldsKey(key) || GamepadHoldsKey(key) ? 1 : 0;
}
