// The frame pacer on a fake clock: displays with and without vsync, faster displays, stalls.
#include "platform/pixels/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tessarun::pixels {
namespace {

constexpr int64_t Millisecond = 1'000'000;
constexpr int64_t Period = FramePacer::Period;

class FakeClock : public PacerClock {
 public:
  int64_t Now() override { return now; }
  void SleepUntil(int64_t time) override {
    ++sleeps;
    now = std::max(now, time);
  }
  int64_t now = 1'000 * Millisecond;
  int sleeps = 0;
};

// A display as the hand-over sees it: with vsync the present returns at the next refresh,
// without it at once.
struct Display {
  int64_t refresh;  // 0: presenting does not wait
  void Present(FakeClock& clock) const {
    if (refresh > 0) clock.now = (clock.now / refresh + 1) * refresh;
  }
};

// Runs `frames` frames of `work` each (or as `workOf` says) and gives the intervals between the
// ends of the hand-overs.
struct Frames {
  std::vector<int64_t> intervals;
  int sleepsAtEnd = 0;
};

template <typename Work>
Frames RunFrames(FramePacer& pacer, FakeClock& clock, Display display, int frames, Work workOf) {
  Frames run;
  int64_t last = -1;
  for (int frame = 0; frame < frames; ++frame) {
    clock.now += workOf(frame);
    pacer.BeforePresent();
    display.Present(clock);
    pacer.AfterPresent();
    if (last >= 0) run.intervals.push_back(clock.now - last);
    last = clock.now;
  }
  run.sleepsAtEnd = clock.sleeps;
  return run;
}

int64_t Mean(const std::vector<int64_t>& values, size_t from) {
  int64_t sum = 0;
  for (size_t i = from; i < values.size(); ++i) sum += values[i];
  return sum / static_cast<int64_t>(values.size() - from);
}

auto Steady(int64_t work) {
  return [work](int) { return work; };
}

TEST(FramePacer, FollowsA60HzVsyncThatPacesAndAddsNoSleep) {
  FakeClock clock;
  FramePacer pacer(clock, true);
  const Display sixty{Period};
  RunFrames(pacer, clock, sixty, 60, Steady(3 * Millisecond));
  ASSERT_EQ(pacer.CurrentMode(), FramePacer::Mode::FollowVsync);
  const int sleepsBefore = clock.sleeps;
  const Frames run = RunFrames(pacer, clock, sixty, 600, Steady(3 * Millisecond));
  EXPECT_EQ(run.sleepsAtEnd, sleepsBefore);
  for (int64_t interval : run.intervals) EXPECT_NEAR(interval, Period, 1);
}

TEST(FramePacer, KeepsItsOwnDeadlinesWhenPresentingDoesNotWait) {
  FakeClock clock;
  FramePacer pacer(clock, false);
  EXPECT_EQ(pacer.CurrentMode(), FramePacer::Mode::OwnDeadlines);
  const Frames run = RunFrames(pacer, clock, Display{0}, 600, Steady(2 * Millisecond));
  for (int64_t interval : run.intervals) EXPECT_EQ(interval, Period);
}

TEST(FramePacer, FindsOutThatReportedVsyncDoesNotWait) {
  // Drivers report vsync where nothing waits: the intervals tell.
  FakeClock clock;
  FramePacer pacer(clock, true);
  const Frames run = RunFrames(pacer, clock, Display{0}, 600, Steady(2 * Millisecond));
  EXPECT_EQ(pacer.CurrentMode(), FramePacer::Mode::OwnDeadlines);
  // A handful of fast frames while it measures, then 60 a second.
  const auto fast = std::count_if(run.intervals.begin(), run.intervals.end(),
                                  [](int64_t interval) { return interval < Period - 1; });
  EXPECT_LE(fast, 12);
  EXPECT_NEAR(Mean(run.intervals, 20), Period, 1);
}

TEST(FramePacer, Holds60On144HzDisplay) {
  FakeClock clock;
  FramePacer pacer(clock, true);
  const Display fast{1'000'000'000 / 144};
  const Frames run = RunFrames(pacer, clock, fast, 900, Steady(3 * Millisecond));
  EXPECT_EQ(pacer.CurrentMode(), FramePacer::Mode::OwnDeadlines);
  // Each frame waits for a refresh after its deadline: on average one frame per 60th of a second.
  EXPECT_NEAR(Mean(run.intervals, 100), Period, Period / 100);
}

TEST(FramePacer, Holds60On120HzDisplay) {
  FakeClock clock;
  FramePacer pacer(clock, true);
  const Frames run = RunFrames(pacer, clock, Display{1'000'000'000 / 120}, 900,
                            Steady(3 * Millisecond));
  EXPECT_EQ(pacer.CurrentMode(), FramePacer::Mode::OwnDeadlines);
  EXPECT_NEAR(Mean(run.intervals, 100), Period, Period / 100);
}

TEST(FramePacer, FollowsA50HzDisplayRatherThanSleepingOnTop) {
  FakeClock clock;
  FramePacer pacer(clock, true);
  RunFrames(pacer, clock, Display{1'000'000'000 / 50}, 100, Steady(3 * Millisecond));
  EXPECT_EQ(pacer.CurrentMode(), FramePacer::Mode::FollowVsync);
}

TEST(FramePacer, StartsAFreshSeriesAfterAStallWithoutABurst) {
  FakeClock clock;
  FramePacer pacer(clock, false);
  const int stalled = 100;
  const Frames run = RunFrames(pacer, clock, Display{0}, 200, [&](int frame) {
    return frame == stalled ? 250 * Millisecond : 2 * Millisecond;
  });
  // The stalled frame is late; every frame after it keeps a whole period from the one before.
  EXPECT_GE(run.intervals[stalled - 1], 250 * Millisecond);
  for (size_t i = stalled; i < run.intervals.size(); ++i)
    EXPECT_EQ(run.intervals[i], Period) << "interval " << i;
}

TEST(FramePacer, AbsorbsASlightlyLateFrameWithoutDrift) {
  // A frame a few milliseconds late is made up by the next one: 60 frames still take a second.
  FakeClock clock;
  FramePacer pacer(clock, false);
  const Frames run = RunFrames(pacer, clock, Display{0}, 61, [](int frame) {
    return frame == 30 ? Period + 4 * Millisecond : 2 * Millisecond;
  });
  int64_t total = 0;
  for (int64_t interval : run.intervals) total += interval;
  EXPECT_NEAR(total, 60 * Period, 60);
}

TEST(FramePacer, NotesWhenVsyncStopsPacing) {
  // Following a 60 Hz display that then stops waiting (the window went to a display with vsync
  // off): the pacer takes over within a measuring window.
  FakeClock clock;
  FramePacer pacer(clock, true);
  RunFrames(pacer, clock, Display{Period}, 60, Steady(3 * Millisecond));
  ASSERT_EQ(pacer.CurrentMode(), FramePacer::Mode::FollowVsync);
  RunFrames(pacer, clock, Display{0}, 40, Steady(3 * Millisecond));
  EXPECT_EQ(pacer.CurrentMode(), FramePacer::Mode::OwnDeadlines);
}

TEST(FramePacer, RestartMeasuresAgain) {
  FakeClock clock;
  FramePacer pacer(clock, true);
  RunFrames(pacer, clock, Display{0}, 60, Steady(3 * Millisecond));
  ASSERT_EQ(pacer.CurrentMode(), FramePacer::Mode::OwnDeadlines);
  pacer.Restart();
  EXPECT_EQ(pacer.CurrentMode(), FramePacer::Mode::Measuring);
  RunFrames(pacer, clock, Display{Period}, 60, Steady(3 * Millisecond));
  EXPECT_EQ(pacer.CurrentMode(), FramePacer::Mode::FollowVsync);
}

}  // namespace
}  // namespace tessarun::pixels
