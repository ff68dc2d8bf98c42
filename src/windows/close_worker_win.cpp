/*
 * Runs one piece of work on a detached thread while the window's thread waits for it with a time
 * limit. Both sides hold the Shared block through a shared_ptr, so it outlives the CloseWorker if
 * the work does. The error is stored before the flag is set, and the flag before the event, so a
 * waiter that sees the end also finds the error.
 */
#include "windows/close_worker_win.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

#include "core/user_error.h"
#include "windows/wait_with_messages_win.h"

namespace spotwright {

namespace {

// The thread's whole run: the work, then the word that it ended.
void RunToEnd(const std::function<void()>& work, std::atomic<bool>& ended, HANDLE ended_event,
              std::mutex& mutex, std::optional<std::string>& error) {
  try {
    work();
  } catch (const std::exception& caught) {
    const std::lock_guard lock(mutex);
    error = caught.what();
  }
  ended = true;
  if (ended_event != nullptr) SetEvent(ended_event);
}

}  // namespace

CloseWorker::CloseWorker() : shared_(std::make_shared<Shared>()) {
  // Manual reset: once set it stays set, so a later Await finds it too.
  shared_->ended_event.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

void CloseWorker::Start(std::function<void()> work) {
  if (started_) return;
  started_ = true;
  const auto run = [shared = shared_, work = std::move(work)] {
    RunToEnd(work, shared->ended, shared->ended_event.get(), shared->mutex, shared->error);
  };
  try {
    std::thread(run).detach();
  } catch (const std::system_error&) {
    run();  // no thread to be had: the work runs here, holding the window's messages meanwhile
  }
}

bool CloseWorker::Await(std::chrono::milliseconds longest) {
  if (!started_) return true;
  // Capped at an hour, 3600000 ms, so the count fits 32 bits.
  const auto ms = static_cast<std::uint32_t>(std::min<long long>(
      longest.count(), std::chrono::milliseconds(std::chrono::hours(1)).count()));
  // The flag is read once more for work that ended just as the time ran out.
  const bool ended = WaitWithMessagesUntil([this] { return shared_->ended.load(); }, ms,
                                           shared_->ended_event.get()) ||
                     shared_->ended;
  std::optional<std::string> error;
  {
    const std::lock_guard lock(shared_->mutex);
    error = std::exchange(shared_->error, std::nullopt);
  }
  if (error) throw UserError(*error);
  return ended;
}

}  // namespace spotwright
