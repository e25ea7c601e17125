// A fixed number of threads taking jobs from one queue of bounded length: where the board plays
// runs again and reads its store, off the threads that hold the connections. A full queue
// refuses a job at once (its request is answered 503), so a flood of requests costs a bounded
// amount of memory and every answer comes in bounded time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class Workers {
 public:
  // `threads` threads; a job is given the number of the thread that runs it, 0 to threads - 1.
  Workers(int threads, size_t maxQueued);
  // Finishes every job queued, then ends the threads.
  ~Workers();

  // Queues a job; false when the queue is full.
  bool Post(std::function<void(int thread)> job);
  int Threads() const { return static_cast<int>(threads_.size()); }

 private:
  void Work(int thread);

  const size_t maxQueued_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void(int)>> jobs_;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};
