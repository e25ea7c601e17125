// What the board counts, for GET /metrics in Prometheus's text format: requests by route and
// status, runs verified and refused, and how long verifying and the store took. Counting is a
// few atomic additions, cheap enough for every request.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

// The routes as the metrics name them.
enum class Route {
  SendRun,
  Run,
  RunInfo,
  DeleteRun,
  Levels,
  Board,
  Legacy,
  Health,
  Metrics,
  Site,
  Other
};
constexpr int RouteCount = 11;
const char* RouteName(Route route);

class Metrics {
 public:
  void Request(Route route, int status);
  void Verified(double seconds, bool held);
  void Store(double seconds);
  // A run refused before it was played (a damaged file, another level, too long).
  void RefusedUnplayed() { refusedUnplayed_.fetch_add(1, std::memory_order_relaxed); }

  // Everything counted, in Prometheus's text exposition format.
  std::string Text() const;

 private:
  // Status codes are counted in slots 100 to 599.
  static constexpr int Statuses = 600;
  std::array<std::array<std::atomic<uint64_t>, Statuses>, RouteCount> requests_{};

  struct Histogram {
    static constexpr std::array<double, 12> Bounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                      0.05,   0.1,   0.25,   0.5,   1,    2.5};
    std::array<std::atomic<uint64_t>, Bounds.size() + 1> counts{};
    std::atomic<uint64_t> microseconds{0};
    void Add(double seconds);
    void Write(std::string& out, const char* name, const char* help) const;
  };
  Histogram verify_, store_;
  std::atomic<uint64_t> verified_{0}, refused_{0}, refusedUnplayed_{0};
};
