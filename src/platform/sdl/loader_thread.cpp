// The loader thread: see loader_thread.h.
#include "platform/sdl/loader_thread.h"

#include "platform/sdl/backend.h"

namespace tessarun::sdl {

LoaderThread::LoaderThread() : thread_([this] { Run(); }) {}

LoaderThread::~LoaderThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void LoaderThread::Post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void LoaderThread::Run() {
  LowerThisThreadsPriority();
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace tessarun::sdl
