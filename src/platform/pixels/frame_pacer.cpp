// The frame pacer: see frame_pacer.h.
#include "platform/pixels/frame_pacer.h"

#include <algorithm>

namespace tessarun::pixels {

FramePacer::FramePacer(PacerClock& clock, bool vsyncRequested)
    : clock_(clock), vsyncRequested_(vsyncRequested) {
  Restart();
}

void FramePacer::Restart() {
  mode_ = vsyncRequested_ ? Mode::Measuring : Mode::OwnDeadlines;
  haveDeadline_ = false;
  framesSinceStart_ = 0;
  intervalCount_ = 0;
  nextInterval_ = 0;
}

void FramePacer::BeforePresent() {
  if (mode_ != Mode::OwnDeadlines) return;
  const int64_t now = clock_.Now();
  if (!haveDeadline_ || now - deadline_ > Period / 2) {
    deadline_ = now;
    haveDeadline_ = true;
  } else if (now < deadline_) {
    clock_.SleepUntil(deadline_);
  }
  deadline_ += Period;
}

void FramePacer::AfterPresent() {
  const int64_t now = clock_.Now();
  const bool measure = ++framesSinceStart_ > SettleFrames;
  const int64_t interval = now - lastPresent_;
  lastPresent_ = now;
  if (!measure || mode_ == Mode::OwnDeadlines) return;

  intervals_[static_cast<size_t>(nextInterval_)] = interval;
  nextInterval_ = (nextInterval_ + 1) % Window;
  intervalCount_ = std::min(intervalCount_ + 1, Window);

  // Presents that plainly do not wait need not be watched for long.
  if (mode_ == Mode::Measuring && intervalCount_ == 8 && MedianInterval() < Period / 2) {
    mode_ = Mode::OwnDeadlines;
    return;
  }
  if (intervalCount_ < Window) return;
  const int64_t median = MedianInterval();
  if (median < FasterThanSixty) {
    // A faster display, or vsync that does not wait: our own deadlines from here on.
    mode_ = Mode::OwnDeadlines;
    haveDeadline_ = false;
  } else if (mode_ == Mode::Measuring) {
    // 60 Hz, or slower than 60 (a 50 Hz display, a machine too slow for the game): following
    // vsync is the best there is, and sleeping would only add to it.
    mode_ = Mode::FollowVsync;
  }
}

int64_t FramePacer::MedianInterval() const {
  std::array<int64_t, Window> sorted = intervals_;
  auto end = sorted.begin() + intervalCount_;
  auto middle = sorted.begin() + intervalCount_ / 2;
  std::nth_element(sorted.begin(), middle, end);
  return *middle;
}

}  // namespace tessarun::pixels
