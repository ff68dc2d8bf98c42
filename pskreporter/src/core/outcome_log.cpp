/*
 * Tracks which reports are still open in waiting_ and queues their outcomes in unread_ until Read
 * takes them. Each method that adds outcomes holds an Adding for its whole body, which locks the
 * log and, at the end, notifies once for the batch. Separate mutexes guard the log and the notify
 * function.
 */
#include "core/outcome_log.h"

#include <utility>

namespace spotwright::psk {
namespace {

bool EndsTheReport(FailedDetail detail) {
  return detail == FailedDetail::kQueueFull || detail == FailedDetail::kStopped;
}

}  // namespace

class OutcomeLog::Adding {
 public:
  explicit Adding(OutcomeLog& log) : log_(log), lock_(log.mutex_) {}
  ~Adding() {
    // The count is taken and reset under the lock, then the lock is released before notifying, so
    // the callback runs without mutex_ held by this thread.
    const std::size_t added = std::exchange(log_.added_, 0);
    lock_.unlock();
    log_.Notify(added);
  }
  Adding(const Adding&) = delete;
  Adding& operator=(const Adding&) = delete;

 private:
  OutcomeLog& log_;
  std::unique_lock<std::mutex> lock_;
};

void OutcomeLog::Taken(std::uint32_t report, OutcomeState queued_or_held, std::int64_t unix_time) {
  const Adding adding(*this);
  // 0 means that no failure has been logged for this report yet.
  waiting_[report] = 0;
  Add({report, queued_or_held, 0, unix_time});
}

void OutcomeLog::Refused(std::uint32_t report, std::uint32_t status, std::int64_t unix_time) {
  const Adding adding(*this);
  Add({report, OutcomeState::kRefused, status, unix_time});
}

void OutcomeLog::Sent(std::uint32_t report, std::int64_t unix_time) {
  const Adding adding(*this);
  // A report that is not waiting, or has already ended, gets no further outcome.
  if (waiting_.erase(report) == 0) return;
  Add({report, OutcomeState::kSent, 0, unix_time});
}

void OutcomeLog::Failed(std::uint32_t report, FailedDetail detail, std::int64_t unix_time) {
  const Adding adding(*this);
  const auto found = waiting_.find(report);
  if (found == waiting_.end()) return;
  const auto code = static_cast<std::uint32_t>(detail);
  if (EndsTheReport(detail)) {
    waiting_.erase(found);
  } else if (found->second == code) {
    // Retries failing the same way add nothing: codes 1, 1, 2 log two outcomes.
    return;
  } else {
    found->second = code;
  }
  Add({report, OutcomeState::kFailed, code, unix_time});
}

void OutcomeLog::FailAllWaiting(FailedDetail detail, std::int64_t unix_time) {
  const Adding adding(*this);
  for (const auto& [report, last_failure] : waiting_) {
    Add({report, OutcomeState::kFailed, static_cast<std::uint32_t>(detail), unix_time});
  }
  if (EndsTheReport(detail)) waiting_.clear();
}

std::optional<ReportOutcome> OutcomeLog::Read() {
  const std::lock_guard lock(mutex_);
  if (unread_.empty()) return std::nullopt;
  const ReportOutcome oldest = unread_.front();
  unread_.pop_front();
  return oldest;
}

// Callers hold mutex_ through an Adding. At the bound the oldest unread outcome gives way to the
// new one.
void OutcomeLog::Add(const ReportOutcome& outcome) {
  ++added_;
  unread_.push_back(outcome);
  if (unread_.size() > kMaxUnreadOutcomes) unread_.pop_front();
}

void OutcomeLog::SetNotify(std::function<void()> notify) {
  // Notify holds this mutex during the call, so replacing the function waits for a running
  // callback to finish.
  const std::lock_guard lock(notify_mutex_);
  notify_ = std::move(notify);
}

void OutcomeLog::Notify(std::size_t added) {
  if (added == 0) return;
  const std::lock_guard lock(notify_mutex_);
  if (notify_) notify_();
}

}  // namespace spotwright::psk
