// One background thread that runs jobs in the order they were posted: the decoding of pictures
// while the game goes on with its start-up. In order, so that a picture loaded early (the
// title) is ready early, and a job may rely on the ones posted before it. It runs below the
// game's thread (thread_priority.cpp), so that decoding does not hold up the game's frames.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tessarun::sdl {

class LoaderThread {
 public:
  LoaderThread();
  // Drops the jobs not yet begun, and lets the one being run finish by itself without waiting
  // for it: at the end of the game no picture is wanted any more, and a player who closes the
  // window should not wait for a big sheet to be decoded.
  ~LoaderThread();
  LoaderThread(const LoaderThread&) = delete;
  LoaderThread& operator=(const LoaderThread&) = delete;

  void Post(std::function<void()> job);

 private:
  // Shared with the thread, which may outlive this object by the job it is running.
  struct Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
  };
  static void Run(const std::shared_ptr<Queue>& queue);

  std::shared_ptr<Queue> queue_;
};

}  // namespace tessarun::sdl
