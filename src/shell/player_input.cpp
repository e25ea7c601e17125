// The player at the machine: see player_input.h.
#include "shell/player_input.h"

#include "platform/platform.h"

int PlatformKey(GameKey key) {
  switch (key) {
    case GameKey::Enter:
      return KeyEnter;
    case GameKey::Space:
      return KeySpace;
    case GameKey::Escape:
      return KeyEscape;
    case GameKey::Left:
      return KeyLeft;
    case GameKey::Right:
      return KeyRight;
    case GameKey::B:
      return KeyB;
  }
  // A key with no case above comes out as 0, and Keys() would hand that to IsKeyDown.
  return 0;
}

bool PlayerInput::NextFrame() { return PumpMessages() == 0; }

// The set is built from nothing on each call, so a key let go since the last frame is simply
// absent; nothing is carried over.
KeySet PlayerInput::Keys() {
  KeySet keys;
  for (const GameKey key : GameKeys)
    if (IsKeyDown(PlatformKey(key))) keys = keys.With(key);
  return keys;
}

int PlayerInput::Millis() { return GetMillis(); }

bool PlayerInput::Wait(int milliseconds) { return WaitMillis(milliseconds) == 0; }

void PlayerInput::ShowFrame() { PresentFrame(); }

bool PlayerInput::StandingStill() const { return WindowIsActive() == 0; }
