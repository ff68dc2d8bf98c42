// What became of each report, for the program to read: one first outcome (queued, held or
// refused), possibly failures while it waits, then sent or failed for good. Kept oldest first and
// bounded until read. Safe to use from the caller's thread and the reporting thread at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "pskreporter.h"

namespace spotwright::psk {

// The numbers pskreporter.h publishes as PSK_OUTCOME_... and PSK_FAILED_....
enum class OutcomeState : std::uint32_t {
  kQueued = PSK_OUTCOME_QUEUED,
  kHeld = PSK_OUTCOME_HELD,
  kSent = PSK_OUTCOME_SENT,
  kRefused = PSK_OUTCOME_REFUSED,
  kFailed = PSK_OUTCOME_FAILED,
};
enum class FailedDetail : std::uint32_t {
  kUnresolved = PSK_FAILED_UNRESOLVED,
  kUnreachable = PSK_FAILED_UNREACHABLE,
  kQueueFull = PSK_FAILED_QUEUE_FULL,
  kStopped = PSK_FAILED_STOPPED,
};

struct ReportOutcome {
  std::uint32_t report = 0;
  OutcomeState state = OutcomeState::kQueued;
  std::uint32_t detail = 0;
  std::int64_t unix_time = 0;
  bool operator==(const ReportOutcome&) const = default;
};

// Outcomes not read beyond this many are dropped, oldest first.
inline constexpr std::size_t kMaxUnreadOutcomes = 4096;

class OutcomeLog {
 public:
  // A report taken: queued (waiting for its datagram) or held (waiting for local information).
  void Taken(std::uint32_t report, OutcomeState queued_or_held, std::int64_t unix_time);
  // A report not taken; `status` is what the call returned.
  void Refused(std::uint32_t report, std::uint32_t status, std::int64_t unix_time);
  void Sent(std::uint32_t report, std::int64_t unix_time);
  // Unresolved and unreachable leave the report waiting; queue full and stopped end it.
  // Failures of a report already ended are ignored, and a waiting report's failure is noted once
  // until a different one happens.
  void Failed(std::uint32_t report, FailedDetail detail, std::int64_t unix_time);
  // Ends every report still waiting with the failure `detail`.
  void FailAllWaiting(FailedDetail detail, std::int64_t unix_time);

  std::optional<ReportOutcome> Read();

  // Called after each outcome added, on the thread that added it, outside the log's lock. An
  // empty one stops the calls; once SetNotify has returned, the one before is not called again.
  void SetNotify(std::function<void()> notify);

 private:
  // Holds the lock while outcomes are added, and tells the notify about them once it is released.
  class Adding;

  void Add(const ReportOutcome& outcome);
  void Notify(std::size_t added);

  std::mutex mutex_;
  std::deque<ReportOutcome> unread_;
  // Reports taken and not yet ended, with the last passing failure noted for each (0: none).
  std::map<std::uint32_t, std::uint32_t> waiting_;
  std::size_t added_ = 0;  // outcomes added under the lock, not yet told

  std::mutex notify_mutex_;  // held while the notify runs, so that SetNotify waits for it
  std::function<void()> notify_;
};

}  // namespace spotwright::psk
