// The loader thread: see loader_thread.h.
#include "platform/sdl/loader_thread.h"

#include <thread>

#include "platform/sdl/backend.h"

namespace tessarun::sdl {

LoaderThread::LoaderThread() : queue_(std::make_shared<Queue>()) {
  // The lambda's own copy of the pointer keeps the queue alive after this object is gone.
  std::thread([queue = queue_] { Run(queue); }).detach();
}

LoaderThread::~LoaderThread() {
  // Declared outside the lock's block, so the dropped jobs and what they captured are destroyed
  // only after the mutex is released.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(queue_->mutex);
    queue_->stopping = true;
    dropped.swap(queue_->jobs);
  }
  queue_->wake.notify_one();
}

void LoaderThread::Post(std::function<void()> job) {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->jobs.push_back(std::move(job));
  }
  queue_->wake.notify_one();
}

void LoaderThread::Run(const std::shared_ptr<Queue>& queue) {
  LowerThisThreadsPriority();
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(queue->mutex);
      // The condition is tested before sleeping, so a job posted before the thread gets here is
      // not missed.
      queue->wake.wait(lock, [&] { return queue->stopping || !queue->jobs.empty(); });
      if (queue->stopping) return;
      job = std::move(queue->jobs.front());
      queue->jobs.pop_front();
    }
    // Run with the mutex released, so Post and the destructor need not wait for a long job.
    job();
  }
}

}  // namespace tessarun::sdl
