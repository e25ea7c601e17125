// How often one address, or one name, may send runs: a bucket of `perMinute` tokens for each,
// filled again at that rate, one token taken by every request to send a run, accepted or not.
// An empty bucket is answered 429 with Retry-After, the seconds until it holds a token again.
//
// The buckets live in memory, in one process (several processes behind a balancer each count
// their own), and never grow past `maxKeys`: full buckets are forgotten first, since a full
// bucket is what an unknown key gets, then the least recently used.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimit(int perMinute, size_t maxKeys = 100'000) : perMinute_(perMinute), maxKeys_(maxKeys) {}

  // Takes a token for `key`: 0 when there was one, else the whole seconds to wait for one.
  int64_t Take(const std::string& key, Clock::time_point now = Clock::now());

  size_t KeysKept() const;

 private:
  struct Bucket {
    double tokens;
    Clock::time_point filled;  // when `tokens` was worked out
  };
  void Forget(Clock::time_point now);

  const double perMinute_;
  const size_t maxKeys_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};
