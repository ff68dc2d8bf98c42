/*
 * Bounds the waits of a close. Until StartSessionEnd sets the deadline, the callers' usual times
 * pass unchanged; after that each is cut to a part of what is left. The deadline is set once and
 * not cleared, so the time left only shrinks. One mutex guards it, as the switch-back asks from
 * its own thread.
 */
#include "app/close_budget.h"

#include <algorithm>

namespace spotwright {

CloseBudget::CloseBudget()
    : clock_([] {
        return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
      }) {}

void CloseBudget::StartSessionEnd() {
  {
    const std::lock_guard lock(mutex_);
    if (deadline_) return;
    deadline_ = clock_() + kSessionEnd.count();
  }
  session_ends_.notify_all();
}

bool CloseBudget::SessionEnding() const {
  const std::lock_guard lock(mutex_);
  return deadline_.has_value();
}

// The caller holds mutex_, which must not be locked twice by one thread.
CloseBudget::Ms CloseBudget::LeftLocked() const {
  if (!deadline_) return Ms::max();
  return Ms(std::max<std::int64_t>(0, *deadline_ - clock_()));
}

CloseBudget::Ms CloseBudget::Left() const {
  const std::lock_guard lock(mutex_);
  return LeftLocked();
}

CloseBudget::Ms CloseBudget::StepWait(Ms usual, Ms at_session_end) const {
  const std::lock_guard lock(mutex_);
  if (!deadline_) return usual;
  // With 4000 ms left, 2500 are spare; from 1500 down the step gets no wait at all.
  const Ms spare = std::max(Ms(0), LeftLocked() - kSwitchBackShare);
  return std::min({usual, at_session_end, spare});
}

CloseBudget::Ms CloseBudget::SwitchBackWait(Ms usual) const {
  const std::lock_guard lock(mutex_);
  if (!deadline_) return usual;
  return std::min(usual, LeftLocked() / 3);
}

CloseBudget::Ms CloseBudget::SwitchBackSend(Ms usual) const {
  const std::lock_guard lock(mutex_);
  if (!deadline_) return usual;
  return std::max(kShortestSend, std::min(usual, LeftLocked() / 4));
}

void CloseBudget::SleepInSwitchBack(Ms usual) {
  std::unique_lock lock(mutex_);
  const bool ending_at_start = deadline_.has_value();
  std::int64_t end =
      clock_() + (ending_at_start ? std::min(usual, LeftLocked() / 3) : usual).count();
  for (;;) {
    const std::int64_t now = clock_();
    if (now >= end) return;
    const bool ending = deadline_.has_value();
    if (test_pause_) {
      lock.unlock();
      test_pause_(Ms(end - now));
      lock.lock();
    } else {
      session_ends_.wait_for(lock, Ms(end - now), [&] { return deadline_.has_value() != ending; });
    }
    // A session end during the sleep can only bring its end nearer: with 3900 ms left, at most
    // 1300 more.
    if (!ending && deadline_) end = std::min(end, clock_() + (LeftLocked() / 3).count());
  }
}

}  // namespace spotwright
