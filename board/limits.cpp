// Rate limits: see limits.h.
#include "board/limits.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Keeps a token bucket for each key and refills it only when the key is used again, from the time
// passed since. Take adds a full bucket for an unknown key, calling Forget first when the table is
// full, then takes a token or works out the wait. One mutex covers the table, and Forget relies on
// Take holding it.
int64_t RateLimit::Take(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto found = buckets_.find(key);
  if (found == buckets_.end()) {
    if (buckets_.size() >= maxKeys_) Forget(now);
    found = buckets_.emplace(key, Bucket{perMinute_, now}).first;
  }
  Bucket& bucket = found->second;
  const double minutes = std::chrono::duration<double>(now - bucket.filled).count() / 60;
  // At 6 a minute, a bucket with 0.5 tokens has 1 after 5 seconds; it never holds more than
  // perMinute_.
  bucket.tokens = std::min(perMinute_, bucket.tokens + std::max(0.0, minutes) * perMinute_);
  bucket.filled = now;
  if (bucket.tokens >= 1) {
    bucket.tokens -= 1;
    return 0;
  }
  // At 6 a minute with 0.25 tokens left, the missing 0.75 takes 7.5 seconds, rounded up to 8.
  const double seconds = (1 - bucket.tokens) / perMinute_ * 60;
  return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(seconds)));
}

size_t RateLimit::KeysKept() const {
  std::lock_guard lock(mutex_);
  return buckets_.size();
}

void RateLimit::Forget(Clock::time_point now) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    const double minutes = std::chrono::duration<double>(now - it->second.filled).count() / 60;
    if (it->second.tokens + minutes * perMinute_ >= perMinute_)
      it = buckets_.erase(it);
    else
      ++it;
  }
  if (buckets_.size() < maxKeys_) return;
  // Every bucket is in use: the older half goes (all, should they share one time).
  std::vector<Clock::time_point> times;
  times.reserve(buckets_.size());
  for (const auto& [key, bucket] : buckets_) times.push_back(bucket.filled);
  // With 5 different times the cut is the third oldest, so three buckets go and two stay.
  auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
  std::nth_element(times.begin(), middle, times.end());
  const Clock::time_point cut = *middle;
  for (auto it = buckets_.begin(); it != buckets_.end();)
    it = it->second.filled <= cut ? buckets_.erase(it) : std::next(it);
}
