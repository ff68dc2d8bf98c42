#include "spots/background_requests.h"

#include <system_error>
#include <thread>
#include <utility>

namespace spotwright {

BackgroundRequests::BackgroundRequests() : tally_(std::make_shared<Tally>()) {}

void BackgroundRequests::Run(std::function<void()> work) {
  {
    std::lock_guard lock(tally_->mutex);
    ++tally_->running;
  }
  auto finish = [](Tally& tally) {
    std::lock_guard lock(tally.mutex);
    --tally.running;
    tally.finished.notify_all();
  };
  try {
    std::thread([tally = tally_, work = std::move(work), finish] {
      try {
        work();
      } catch (...) {
        // Nobody looks at the outcome of background work.
      }
      finish(*tally);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the work is dropped, as a failed request would be.
    finish(*tally_);
  }
}

bool BackgroundRequests::WaitForAll(std::chrono::milliseconds longest) {
  std::unique_lock lock(tally_->mutex);
  return tally_->finished.wait_for(lock, longest, [this] { return tally_->running == 0; });
}

int BackgroundRequests::Running() const {
  std::lock_guard lock(tally_->mutex);
  return tally_->running;
}

}  // namespace spotwright
