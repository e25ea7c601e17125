// Window events: closing, focus and minimising, gamepads plugged in and pulled out, and waiting
// while still hearing them.
//
// The game stands still while its window is not the active one: PumpMessages blocks in
// SDL_WaitEvent (no CPU burnt) with every sound paused, and returns where it was once the window
// is active again. Only an explicit loss of focus or a minimise stops it: a window that never
// received focus at all (a bare X server with no window manager) counts as active, or the game
// would freeze before its first frame.
//
// A save of the level's files wakes it too, for a level maker who saves in an editor that has
// the focus: the save alarm pushes an event of ours into SDL's queue from its thread, which ends
// SDL's wait, and PumpMessages returns with the window still inactive and the sound still
// paused; the game shows the save (WindowIsActive) and comes back to wait again.
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/gamepad.h"
#include "platform/system/save_alarm.h"

namespace tessarun::sdl {

namespace {

struct EventState {
  bool closed = false;  // sticky: once closed, always closed
  bool focusLost = false;
  bool minimised = false;
  bool soundPaused = false;
  bool saved = false;     // the save alarm went off
  Uint32 savedEvent = 0;  // the type of the event it pushes
  bool Active() const { return !focusLost && !minimised; }
};

EventState events;

// On the save alarm's thread; SDL's queue may be pushed to from any thread.
void WakeForSave() {
  SDL_Event event{};
  event.type = events.savedEvent;
  SDL_PushEvent(&event);
}

void Handle(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    events.closed = true;
    return;
  }
  if (event.type == events.savedEvent) {
    events.saved = true;
    return;
  }
  if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
    HandleKey(event.key);
    return;
  }
  if (event.type == SDL_CONTROLLERDEVICEADDED || event.type == SDL_CONTROLLERDEVICEREMOVED) {
    HandleGamepadEvent(event);
    return;
  }
  if (event.type != SDL_WINDOWEVENT) return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      events.closed = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      events.focusLost = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      events.focusLost = false;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      events.minimised = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      events.minimised = false;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // Uncovered while standing still: nothing else would redraw it.
      if (!events.Active()) ShowLastFrameAgain();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      WindowSizeChanged();
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      RestartPacing();
      break;
    default:
      break;
  }
}

void HandlePending() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
}

}  // namespace

void StartEvents() {
  events = EventState{};
  events.savedEvent = SDL_RegisterEvents(1);
}

}  // namespace tessarun::sdl

using namespace tessarun::sdl;

int PumpMessages() {
  if (!Window()) return -1;
  HandlePending();
  SettleWindow();
  StartWaitingPlays();
  if (!events.closed && !events.Active()) {
    if (!events.soundPaused) PauseSound(true);
    events.soundPaused = true;
    events.saved = false;
    StartSaveAlarm(WakeForSave);
    SDL_Event event;
    while (!events.closed && !events.Active() && !events.saved && SDL_WaitEvent(&event))
      Handle(event);
    StopSaveAlarm();
  }
  if (events.soundPaused && events.Active()) {
    PauseSound(false);
    events.soundPaused = false;
  }
  return events.closed ? -1 : 0;
}

int WindowIsActive() { return events.Active() ? 1 : 0; }

int WaitMillis(int milliseconds) {
  if (!Window()) return -1;
  HandlePending();
  const int64_t end = NowNanoseconds() + int64_t{milliseconds > 0 ? milliseconds : 0} * 1'000'000;
  while (!events.closed) {
    const int64_t left = end - NowNanoseconds();
    if (left <= 0) break;
    // Round up, so the wait is never cut short by a millisecond.
    const int timeout = static_cast<int>((left + 999'999) / 1'000'000);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout)) {
      Handle(event);
      HandlePending();
    }
  }
  SettleWindow();
  StartWaitingPlays();
  // A play whose sound was decoded while the game stands still waits with the others.
  if (events.soundPaused) PauseSound(true);
  return events.closed ? -1 : 0;
}
