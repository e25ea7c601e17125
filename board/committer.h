// The one writer of runs: a thread that takes the runs verified since its last commit and keeps
// them in one transaction, so that many runs share one durable commit (SQLite's WAL sync,
// PostgreSQL's commit). Each run's answer is given only once the commit holding it has
// returned: nothing is acknowledged before it is on the disk. A commit that fails fails every
// run in it, and none of them is kept.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "board/metrics.h"
#include "board/store.h"

class Committer {
 public:
  // The answer: what became of the run, or nothing and why the store failed.
  using Done = std::function<void(std::optional<SentAnswer> answer, const std::string& failure)>;

  // Writes through its own connection to `db`. At most `maxBatch` runs a commit, and
  // `maxQueued` waiting (more are refused at once, as a store failure).
  Committer(std::string db, Metrics& metrics, size_t maxBatch = 512, size_t maxQueued = 20000);
  // Commits every run queued, then ends the thread.
  ~Committer();

  void Add(NewRun run, Done done);

  // Counts the commits that kept a run: a page read before the count changed may be out of date.
  uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }
  // Something else changed the store (a run removed).
  void Changed() { generation_.fetch_add(1, std::memory_order_acq_rel); }

 private:
  void Write();

  const std::string db_;
  Metrics& metrics_;
  const size_t maxBatch_, maxQueued_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::pair<NewRun, Done>> queue_;
  bool ending_ = false;
  std::atomic<uint64_t> generation_{0};
  std::thread thread_;
};
