// One background thread that runs jobs in the order they were posted: the decoding of pictures
// while the game goes on with its start-up. In order, so that a picture loaded early (the
// title) is ready early, and a job may rely on the ones posted before it. It runs below the
// game's thread (thread_priority.cpp), so that decoding does not hold up the game's frames.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tessarun::sdl {

class LoaderThread {
 public:
  LoaderThread();
  // Runs what is still queued, then ends the thread.
  ~LoaderThread();
  LoaderThread(const LoaderThread&) = delete;
  LoaderThread& operator=(const LoaderThread&) = delete;

  void Post(std::function<void()> job);

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace tessarun::sdl
