// The writer of runs: see committer.h.
#include "board/committer.h"

#include <chrono>
#include <cstdio>
#include <vector>

// Gathers runs from many callers into batches stored by one thread. Add puts a run and its
// callback in a bounded queue; Write takes up to maxBatch_ of them, stores them with the mutex
// released, then gives each callback its own answer or the batch's shared failure. Callbacks run
// on the writer's thread, or on the caller's when the queue is full, so a slow one holds up the
// next batch.
Committer::Committer(std::string db, Metrics& metrics, size_t maxBatch, size_t maxQueued)
    : db_(std::move(db)), metrics_(metrics), maxBatch_(maxBatch), maxQueued_(maxQueued) {
  thread_ = std::thread([this] { Write(); });
}

Committer::~Committer() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  ready_.notify_all();
  thread_.join();
}

void Committer::Add(NewRun run, Done done) {
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() < maxQueued_) {
      queue_.emplace_back(std::move(run), std::move(done));
      ready_.notify_one();
      return;
    }
  }
  done(std::nullopt, "too many runs are waiting to be kept");
}

void Committer::Write() {
  std::unique_ptr<Store> store;
  for (;;) {
    std::vector<NewRun> runs;
    std::vector<Done> dones;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return ending_ || !queue_.empty(); });
      // Woken with an empty queue, the thread must be ending. While runs remain it goes on
      // writing, so the destructor's join waits for them.
      if (queue_.empty()) return;
      while (!queue_.empty() && runs.size() < maxBatch_) {
        runs.push_back(std::move(queue_.front().first));
        dones.push_back(std::move(queue_.front().second));
        queue_.pop_front();
      }
    }
    std::vector<SentAnswer> answers;
    std::string failure;
    const auto start = std::chrono::steady_clock::now();
    try {
      // Connects with the first batch; if that fails, store stays null and the next batch tries
      // again.
      if (!store) store = Store::Connect(db_);
      answers = store->Add(runs);
      // One added run is enough to move the count, once a batch and before the callbacks, so a
      // caller told its run is kept already sees the new generation.
      for (const SentAnswer& answer : answers)
        if (answer.sent == Sent::Added) {
          Changed();
          break;
        }
    } catch (const StoreError& error) {
      failure = error.what();
      std::fprintf(stderr, "tessarun-board: %zu run(s) not kept: %s\n", runs.size(),
                   failure.c_str());
    }
    metrics_.Store(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    for (size_t i = 0; i < dones.size(); ++i) {
      if (failure.empty())
        dones[i](answers[i], "");
      else
        dones[i](std::nullopt, failure);
    }
  }
}
