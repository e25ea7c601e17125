// PumpMessages and WaitMillis in the browser. The game's loop blocks; built with ASYNCIFY, a
// wait here hands the browser its thread back until the wait is over. PumpMessages, once a
// frame, reads the touch controls and the gamepads, as the desktop's pumping does its pads.
//
// A hidden page (another tab chosen, the browser minimised) is the desktop's window without
// focus: PumpMessages waits until the page is shown again, so the whole game stands still (the
// page holds the sound meanwhile: page.js). The page never reports the window closed: closing
// the tab ends everything.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "platform/platform.h"
#include "platform/web/backend.h"

namespace tessarun::web {

namespace {

bool hidden = false;

EM_BOOL VisibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  hidden = event->hidden != 0;
  return EM_FALSE;
}

EM_JS(int, PageHiddenNow, (), { return document.hidden ? 1 : 0; });

EM_ASYNC_JS(void, WaitUntilShown, (), {
  if (!document.hidden) return;
  await new Promise(resolve => {
    const shown = () => {
      if (document.hidden) return;
      document.removeEventListener('visibilitychange', shown);
      resolve();
    };
    document.addEventListener('visibilitychange', shown);
  });
});

}  // namespace

void StartEvents() {
  hidden = PageHiddenNow() != 0;
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, VisibilityChanged);
}

void StopEvents() { emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr); }

}  // namespace tessarun::web

using namespace tessarun::web;

int PumpMessages() {
  if (hidden) {
    WaitUntilShown();
    hidden = false;
  }
  ReadTouchControls();
  ReadGamepads();
  return 0;
}

// The page watches no files, so PumpMessages waits until the page is shown again.
int WindowIsActive() { return hidden ? 0 : 1; }

int WaitMillis(int milliseconds) {
  // Pictures not yet decoded are decoded in the time the game waits anyway.
  const double end = emscripten_get_now() + (milliseconds > 0 ? milliseconds : 0);
  DecodeNextPicture();
  const double left = end - emscripten_get_now();
  // Even a wait of 0 gives the browser its thread for a moment, as the desktop's handles events.
  emscripten_sleep(left > 0 ? static_cast<unsigned>(left) : 0);
  return 0;
}
