// The page's touch controls (site/controls.js), read once a frame by PumpMessages, as the
// desktop's pumping brings its keys up to date. The page knows the fingers and which control
// each one is on; here its controls, named as their labels name them to the player, become the
// game's keys. A key is held while a finger is on its control, and a tap shorter than a frame
// still holds it in the frame that reads it (the page keeps it until then), so that no quick
// tap on Jump or Start is lost.
#include <emscripten/emscripten.h>

#include <iterator>

#include "platform/platform.h"
#include "platform/web/backend.h"

namespace tessarun::web {

namespace {

struct TouchControl {
  const char* label;  // the control's aria-label in index.html
  int key;
};

constexpr TouchControl Controls[] = {
    {"Left", KeyLeft},  {"Right", KeyRight}, {"Jump", KeyB},
    {"Fire", KeySpace}, {"Start", KeyEnter}, {"Leave", KeyEscape},
    // Watching a run (runs.js shows them in place of the others): the keys of watching.
    {"Pause", KeySpace}, {"Step", KeyRight}, {"Slower", KeyDown}, {"Faster", KeyUp},
    {"Back 5 s", KeyPageUp}, {"On 5 s", KeyPageDown}, {"To the start", KeyHome},
};

bool held[std::size(Controls)] = {};

// A page without touch controls holds nothing.
EM_JS(int, ControlHeldInPage, (const char* label), {
  return Module['touchKey'] && Module['touchKey'](UTF8ToString(label)) ? 1 : 0;
});

}  // namespace

void ReadTouchControls() {
  for (size_t i = 0; i < std::size(Controls); ++i)
    held[i] = ControlHeldInPage(Controls[i].label) != 0;
}

bool TouchHoldsKey(int key) {
  for (size_t i = 0; i < std::size(Controls); ++i)
    if (Controls[i].key == key && held[i]) return true;
  return false;
}

}  // namespace tessarun::web
