// Holds the game to 60 frames a second. Every movement in the game is a number of pixels per
// frame, so a game paced by whatever the display refreshes at would run faster on a 144 Hz
// monitor and wherever presenting does not wait at all. The pacer therefore:
//   - follows vsync when presenting waits for it and the display refreshes at 60 Hz: it adds no
//     sleep of its own there, so frames stay in step with the display;
//   - otherwise (no vsync, vsync that does not really wait, a faster display) sleeps to
//     absolute 60 Hz deadlines of its own. A frame late by more than half a period (a stall, a
//     pause) starts a new series of deadlines from now: no burst of short frames to catch up.
// Whether vsync paces is measured, not believed: drivers report vsync where nothing waits.
// The pacer sees time only through the clock given to it, so it is tested with a fake one.
#pragma once

#include <array>
#include <cstdint>

namespace tessarun::pixels {

class PacerClock {
 public:
  virtual ~PacerClock() = default;
  virtual int64_t Now() = 0;  // nanoseconds, monotonic
  virtual void SleepUntil(int64_t time) = 0;
};

class FramePacer {
 public:
  static constexpr int64_t Period = 1'000'000'000 / 60;

  enum class Mode {
    Measuring,     // presenting asks for vsync; watching the intervals to see if it paces
    FollowVsync,   // vsync holds about 60 frames a second: no sleep of ours
    OwnDeadlines,  // our own 60 Hz deadlines
  };

  // `vsyncRequested`: the presents ask to wait for the display's refresh.
  FramePacer(PacerClock& clock, bool vsyncRequested);

  // Just before the frame is handed to the window system: sleeps to the frame's deadline when
  // the pacer keeps its own.
  void BeforePresent();
  // Just after the hand-over returned.
  void AfterPresent();
  // Measure afresh, as at the start (the window went to another display).
  void Restart();

  Mode CurrentMode() const { return mode_; }

 private:
  // How many intervals decide whether vsync paces, and the median interval below which the
  // display counts as faster than 60 Hz (a 59.94 Hz display is 60; 75 Hz is faster).
  static constexpr int Window = 31;
  static constexpr int64_t FasterThanSixty = Period * 92 / 100;
  // Frames after a (re)start whose intervals are left out: start-up and window mapping.
  static constexpr int SettleFrames = 2;

  int64_t MedianInterval() const;

  PacerClock& clock_;
  const bool vsyncRequested_;
  Mode mode_;
  int64_t deadline_ = 0;
  bool haveDeadline_ = false;
  int64_t lastPresent_ = 0;
  int framesSinceStart_ = 0;
  std::array<int64_t, Window> intervals_{};
  int intervalCount_ = 0;  // how many of intervals_ hold a measurement
  int nextInterval_ = 0;   // ring position
};

}  // namespace tessarun::pixels
