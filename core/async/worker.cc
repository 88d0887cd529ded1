// SPDX-License-Identifier: MIT
#include "core/async/worker.h"

#include <atomic>

#include <pthread.h>

#include "core/async/spawn.h"

namespace tarvex {

// Runs queued jobs one by one on a single thread. Senders append under the mutex and wake loop(),
// which takes the oldest job, releases the lock and runs it. Stopping closes the queue to new
// jobs, but those already accepted still run before the thread ends.
Worker::Worker(std::string name) : name_(std::move(name)) {
  thread_ = std::thread([this] { loop(); });
  threadId_ = thread_.get_id();
  // Linux limits thread names to 15 characters.
  pthread_setname_np(thread_.native_handle(), name_.substr(0, 15).c_str());
}

Worker::~Worker() { stop(); }

void Worker::post(std::function<void()> job) {
  if (!tryPost(job)) throw WorkerStopped(name_);
}

namespace {
std::atomic<std::uint64_t> workerJobsSent{0};
}  // namespace

std::uint64_t Worker::jobsSent() noexcept { return workerJobsSent.load(std::memory_order_relaxed); }

bool Worker::tryPost(std::function<void()>& job) {
  {
    std::lock_guard lock(mutex_);
    // On refusal the job has not been moved from and stays with the caller.
    if (stopping_) return false;
    jobs_.push_back(std::move(job));
  }
  workerJobsSent.fetch_add(1, std::memory_order_relaxed);
  wake_.notify_one();
  return true;
}

void Worker::stop() {
  stopAfterQueue();
  if (thread_.joinable()) thread_.join();
}

void Worker::stopAfterQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
}

void Worker::loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // The queue is empty here only when stopping: with two jobs left, both run before this
      // returns.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // The lock is released by now, so a job may post to this same worker.
    try {
      job();
    } catch (...) {
      reportUncaughtError(std::current_exception());
    }
  }
}

}  // namespace tarvex
