#include "spots/background_requests.h"

#include <algorithm>
#include <utility>

namespace spotwright {

namespace {

// Runs one piece; nobody looks at the outcome of background work.
void RunPiece(const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
  }
}

}  // namespace

BackgroundRequests::BackgroundRequests(int most_at_once, ThreadStarter start_thread)
    : shared_(std::make_shared<Shared>(std::max(most_at_once, 1))),
      start_thread_(std::move(start_thread)) {}

BackgroundRequests::~BackgroundRequests() { DropWaiting(); }

void BackgroundRequests::DropWaiting() {
  std::lock_guard lock(shared_->mutex);
  shared_->waiting.clear();
}

bool BackgroundRequests::Run(std::function<void()> work, const std::function<void()>& no_thread) {
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->running >= shared_->most_at_once) {
      shared_->waiting.push_back(std::move(work));
      return false;
    }
    ++shared_->running;
  }
  // Each thread takes the waiting pieces in turn once its own is done, so the pieces start in
  // the order they came.
  const bool started = start_thread_([shared = shared_, first = std::move(work)]() mutable {
    std::function<void()> work = std::move(first);
    for (;;) {
      RunPiece(work);
      work = nullptr;  // what the piece owns goes before the next one starts
      std::lock_guard lock(shared->mutex);
      if (shared->waiting.empty()) {
        --shared->running;
        shared->finished.notify_all();
        return;
      }
      work = std::move(shared->waiting.front());
      shared->waiting.pop_front();
    }
  });
  if (!started) {
    // No thread to be had: the work never runs, and its owner hears so now rather than never.
    {
      std::lock_guard lock(shared_->mutex);
      --shared_->running;
      shared_->finished.notify_all();
    }
    if (no_thread) no_thread();
  }
  return true;
}

bool BackgroundRequests::WaitForAll(std::chrono::milliseconds longest) {
  std::unique_lock lock(shared_->mutex);
  return shared_->finished.wait_for(
      lock, longest, [this] { return shared_->running == 0 && shared_->waiting.empty(); });
}

int BackgroundRequests::Running() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->running;
}

int BackgroundRequests::Waiting() const {
  std::lock_guard lock(shared_->mutex);
  return static_cast<int>(shared_->waiting.size());
}

}  // namespace spotwright
