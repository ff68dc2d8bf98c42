#include "core/outcome_log.h"

#include <gtest/gtest.h>

#include <vector>

#include <optional>

namespace spotwright::psk {
namespace {

std::vector<ReportOutcome> ReadAll(OutcomeLog& log) {
  std::vector<ReportOutcome> out;
  while (const auto o = log.Read()) out.push_back(*o);
  return out;
}

using enum OutcomeState;

TEST(OutcomeLog, EachReportEndsOnceAndAWaitingFailureIsNotedOnceUntilItChanges) {
  OutcomeLog log;
  log.Taken(1, kQueued, 10);
  log.Taken(2, kHeld, 11);
  log.Refused(3, 9, 12);
  log.Failed(1, FailedDetail::kUnresolved, 13);
  log.Failed(1, FailedDetail::kUnresolved, 14);   // the same reason again: not repeated
  log.Failed(1, FailedDetail::kUnreachable, 15);  // another reason: noted
  log.Sent(1, 16);
  log.Sent(1, 17);                               // already ended
  log.Failed(1, FailedDetail::kStopped, 18);     // already ended
  log.Failed(3, FailedDetail::kUnresolved, 19);  // refused reports never wait
  log.FailAllWaiting(FailedDetail::kStopped, 20);
  log.Sent(2, 21);  // a thread left running after the stop sends it late: the stop stays its end

  EXPECT_EQ(ReadAll(log),
            (std::vector<ReportOutcome>{
                {1, kQueued, 0, 10},
                {2, kHeld, 0, 11},
                {3, kRefused, 9, 12},
                {1, kFailed, static_cast<std::uint32_t>(FailedDetail::kUnresolved), 13},
                {1, kFailed, static_cast<std::uint32_t>(FailedDetail::kUnreachable), 15},
                {1, kSent, 0, 16},
                {2, kFailed, static_cast<std::uint32_t>(FailedDetail::kStopped), 20},
            }));
  EXPECT_EQ(log.Read(), std::nullopt);
}

TEST(OutcomeLog, UnreadOutcomesAreBoundedOldestDroppedFirst) {
  OutcomeLog log;
  const auto total = static_cast<std::uint32_t>(kMaxUnreadOutcomes + 3);
  for (std::uint32_t report = 1; report <= total; ++report) log.Refused(report, 1, report);
  const auto all = ReadAll(log);
  ASSERT_EQ(all.size(), kMaxUnreadOutcomes);
  EXPECT_EQ(all.front().report, 4u);
  EXPECT_EQ(all.back().report, total);
}

// The notify tells of every outcome added, once it can be read (the notify reads it here, as a
// caller might), and of nothing that was not added; once taken away it is not called again.
TEST(OutcomeLog, TheNotifyTellsOfEachOutcomeAddedOnceItCanBeRead) {
  OutcomeLog log;
  std::vector<std::optional<ReportOutcome>> told;
  log.SetNotify([&] { told.push_back(log.Read()); });
  log.Taken(1, kQueued, 10);
  log.Failed(1, FailedDetail::kUnresolved, 11);
  log.Failed(1, FailedDetail::kUnresolved, 12);  // not noted again: nothing to tell
  log.Sent(2, 13);                               // not waiting: nothing to tell
  log.Sent(1, 14);
  log.SetNotify({});
  log.Refused(3, 9, 15);

  EXPECT_EQ(
      told,
      (std::vector<std::optional<ReportOutcome>>{
          ReportOutcome{1, kQueued, 0, 10},
          ReportOutcome{1, kFailed, static_cast<std::uint32_t>(FailedDetail::kUnresolved), 11},
          ReportOutcome{1, kSent, 0, 14},
      }));
  EXPECT_EQ(ReadAll(log), (std::vector<ReportOutcome>{{3, kRefused, 9, 15}}));
}

}  // namespace
}  // namespace spotwright::psk
