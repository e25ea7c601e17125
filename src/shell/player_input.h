// The player at the machine behind the game's frames (play/frame_input.h): the platform's keys,
// clock, waits and frames. Every frame is seen and heard.
#pragma once

#include "play/frame_input.h"

// The platform's key (platform.h) for one of the game's keys.
int PlatformKey(GameKey key);

class PlayerInput final : public FrameInput {
 public:
  bool NextFrame() override;
  KeySet Keys() override;
  int Millis() override;
  bool Wait(int milliseconds) override;
  bool Seen() const override { return true; }
  bool Heard() const override { return true; }
  void ShowFrame() override;
  bool StandingStill() const override;
};
