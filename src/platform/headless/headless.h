// The headless backend's controls, for tests and replays. The backend runs the real game with
// no window and no sound device: pictures are decoded for their sizes but never drawn, the
// clock is virtual (one 60 Hz refresh per presented frame, and exactly the time waited), the
// keys are whatever the caller holds down, and what the game draws and plays can be recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace headless {

// Back to the state of a program that has just started: nothing loaded or recorded, no key
// held, the clock at its start, the window open, no hook.
void Reset();

// --- Keys ---
void SetKeyDown(int key, bool down);
void ReleaseAllKeys();

// --- The window ---
// From now on PumpMessages and WaitMillis report the window closed.
void CloseWindow();
// The window active (as at start), or not: then WindowIsActive says so, and PumpMessages still
// returns at once, as the desktop's does when a save wakes it; hooks say when it is active again.
void SetWindowActive(bool active);
// The next InitPlatform fails with this reason.
void FailNextInit(const char* reason);
// The text of the last ShowErrorMessage ("" if none), and what its message box would show.
const std::string& LastErrorMessage();
const std::string& LastErrorBoxText();
// What the last ShowCommandLineText was given (all empty if none). Its text also goes to
// stdout or stderr.
struct CommandLineText {
  std::string text;
  bool isError = false;
  std::string boxText;
};
const CommandLineText& LastCommandLineText();

// --- Frames and time ---
// Called once a presented frame has ended: at the first PumpMessages, WaitMillis or EndPlatform
// after its PresentFrame, that is after anything the game does between its frames (the Title
// screen's resetView). The hook may change the keys or close the window; a closed window is
// seen by the call that ran the hook.
void SetFrameEndHook(std::function<void()> hook);
// Called at every PumpMessages, after the frame end hook: where a player's keys reach the game,
// and the keys that steer a watched run (which pumps while it stands still too). The hook may
// change the keys or close the window.
void SetPumpHook(std::function<void()> hook);
int64_t PresentedFrames();
// The clock's value when the backend starts.
constexpr int StartMillis = 1;

// --- What was drawn, played and waited ---
// Kept only while recording, which is off at start: long replays and soaks run fast and in
// flat memory.
struct DrawCall {
  enum Kind { Clear, Image, Stretched, Scaled, Text } kind;
  int x1 = 0, y1 = 0;  // Image: top-left corner; Scaled: centre; Stretched and Text: top-left
  int x2 = 0, y2 = 0;  // Stretched: the far corner
  int image = 0;
  bool transparent = false;
  bool mirror = false;
  double scale = 0, angle = 0;
  int textSize = 0;
  Color color = 0;
  std::string text{};

  bool operator==(const DrawCall&) const = default;
};
void SetRecording(bool on);
// The draws of the last presented frame, in their order.
const std::vector<DrawCall>& FrameDraws();

struct SoundEvent {
  enum Kind { Play, Stop } kind;
  int sound;
  int64_t frame;  // the number of frames presented before it
};
const std::vector<SoundEvent>& SoundEvents();

struct WaitEvent {
  int milliseconds;
  int64_t frame;  // the number of frames presented before it
};
const std::vector<WaitEvent>& Waits();

// --- Pictures ---
// The size of a loaded picture, and where it came from ("img/player.png" frame 1 reads
// "img/player.png#1"); "" and 0 for a handle that names no picture.
int ImageWidth(int image);
int ImageHeight(int image);
std::string ImageSource(int image);

}  // namespace headless
