// The board's metrics: see metrics.h.
#include "board/metrics.h"

#include <cstdio>

// These names become the route label in Text(). A literal ID stands where a path holds a run or
// level, which keeps one series per route instead of one per run. They are printed between quotes
// without escaping, so a name must hold no quote, backslash or line break.
const char* RouteName(Route route) {
  switch (route) {
    case Route::SendRun:
      return "POST /api/runs";
    case Route::Run:
      return "GET /api/runs/ID";
    case Route::RunInfo:
      return "GET /api/runs/ID/info";
    case Route::DeleteRun:
      return "DELETE /api/runs/ID";
    case Route::Levels:
      return "GET /api/levels";
    case Route::Board:
      return "GET /api/levels/ID/board";
    case Route::Legacy:
      return "GET /api/levels/ID/legacy";
    case Route::Health:
      return "GET /healthz";
    case Route::Metrics:
      return "GET /metrics";
    case Route::Site:
      return "site";
    case Route::Other:
      return "other";
  }
  return "other";
}

void Metrics::Request(Route route, int status) {
  // The status is used as an array index, so anything outside 100 to 599 is counted as 500 instead
  // of reaching past the row.
  if (status < 100 || status >= Statuses) status = 500;
  requests_[static_cast<int>(route)][status].fetch_add(1, std::memory_order_relaxed);
}

// Held or not, the time goes into the same histogram, so its count is the sum of the held and the
// refused-when-played counters. Runs refused unplayed are not timed.
void Metrics::Verified(double seconds, bool held) {
  verify_.Add(seconds);
  (held ? verified_ : refused_).fetch_add(1, std::memory_order_relaxed);
}

void Metrics::Store(double seconds) { store_.Add(seconds); }

void Metrics::Histogram::Add(double seconds) {
  // Finds the first bound not below the time, since Prometheus's le includes the bound: 0.003 and
  // 0.005 both stop at slot 3 (0.005). A time over 2.5 runs off the bounds into the extra last
  // slot.
  size_t slot = 0;
  while (slot < Bounds.size() && seconds > Bounds[slot]) ++slot;
  counts[slot].fetch_add(1, std::memory_order_relaxed);
  // The sum is kept in whole microseconds, so that it can be an integer atomic; Write turns it
  // back into seconds.
  microseconds.fetch_add(static_cast<uint64_t>(seconds * 1e6), std::memory_order_relaxed);
}

void Metrics::Histogram::Write(std::string& out, const char* name, const char* help) const {
  char line[256];
  std::snprintf(line, sizeof line, "# HELP %s %s\n# TYPE %s histogram\n", name, help, name);
  out += line;
  uint64_t total = 0;
  for (size_t slot = 0; slot <= Bounds.size(); ++slot) {
    // Add raises a single slot, but the format wants cumulative buckets, so the running total is
    // printed: slots 2, 0, 3 come out as 2, 2, 5.
    total += counts[slot].load(std::memory_order_relaxed);
    if (slot < Bounds.size())
      std::snprintf(line, sizeof line, "%s_bucket{le=\"%g\"} %llu\n", name, Bounds[slot],
                    static_cast<unsigned long long>(total));
    else
      std::snprintf(line, sizeof line, "%s_bucket{le=\"+Inf\"} %llu\n", name,
                    static_cast<unsigned long long>(total));
    out += line;
  }
  // The count is the total just summed, so it equals the +Inf bucket even while other threads add.
  std::snprintf(line, sizeof line, "%s_sum %.6f\n%s_count %llu\n", name,
                microseconds.load(std::memory_order_relaxed) / 1e6, name,
                static_cast<unsigned long long>(total));
  out += line;
}

std::string Metrics::Text() const {
  std::string out =
      "# HELP tessarun_board_requests_total Requests answered, by route and status.\n"
      "# TYPE tessarun_board_requests_total counter\n";
  char line[256];
  // Pairs never counted are left out, so a scrape does not carry thousands of zero lines.
  for (int route = 0; route < RouteCount; ++route)
    for (int status = 100; status < Statuses; ++status)
      if (const uint64_t count = requests_[route][status].load(std::memory_order_relaxed)) {
        std::snprintf(
            line, sizeof line, "tessarun_board_requests_total{route=\"%s\",status=\"%d\"} %llu\n",
            RouteName(static_cast<Route>(route)), status, static_cast<unsigned long long>(count));
        out += line;
      }
  out +=
      "# HELP tessarun_board_runs_verified_total Runs played again that held.\n"
      "# TYPE tessarun_board_runs_verified_total counter\n"
      "tessarun_board_runs_verified_total " +
      std::to_string(verified_.load()) +
      "\n# HELP tessarun_board_runs_refused_total Runs refused: played again and not holding, "
      "or refused before play.\n"
      "# TYPE tessarun_board_runs_refused_total counter\n"
      "tessarun_board_runs_refused_total{stage=\"played\"} " +
      std::to_string(refused_.load()) + "\ntessarun_board_runs_refused_total{stage=\"unplayed\"} " +
      std::to_string(refusedUnplayed_.load()) + "\n";
  verify_.Write(out, "tessarun_board_verify_seconds", "Time to play a run again.");
  store_.Write(out, "tessarun_board_store_seconds", "Time of each store call: reads and commits.");
  return out;
}
