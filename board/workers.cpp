// Worker threads: see workers.h.
#include "board/workers.h"

Workers::Workers(int threads, size_t maxQueued) : maxQueued_(maxQueued) {
  // Starting threads here relies on threads_ being declared last: the mutex, condition variable
  // and queue they use are built already.
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this, i] { Work(i); });
}

Workers::~Workers() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool Workers::Post(std::function<void(int)> job) {
  {
    std::lock_guard lock(mutex_);
    // Counts waiting jobs only: one being run has left the queue.
    if (jobs_.size() >= maxQueued_) return false;
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
  return true;
}

void Workers::Work(int thread) {
  for (;;) {
    std::function<void(int)> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return ending_ || !jobs_.empty(); });
      // Empty after the wait means ending_ is set, so every queued job is taken before the threads
      // leave.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job(thread);
  }
}
