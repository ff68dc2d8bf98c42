/*
 * A small state machine that reads no clock: callsign changes start or extend the countdown, and
 * the caller polls Due with its own time. Due changes nothing, so after an attempt the caller has
 * to move the state on with Done or AwaitFrequency.
 */
#include "spots/spot_schedule.h"

#include <algorithm>

namespace spotwright {

void SpotSchedule::CallsignChanged(std::int64_t now) {
  if (state_ != State::Counting) {
    *this = SpotSchedule();
    state_ = State::Counting;
    first_change_ = now;
  }
  last_change_ = now;
}

std::optional<std::int64_t> SpotSchedule::DueAt() const {
  if (state_ != State::Counting) return std::nullopt;
  if (now_at_) return *now_at_;
  // The later limit wins: changes at 0 and 12000 ms give max(15000, 17000), so the spot falls due
  // at 17000.
  return std::max(first_change_ + kAfterFirstChangeMs, last_change_ + kSettledMs);
}

bool SpotSchedule::Due(std::int64_t now, const std::u16string& frequency) const {
  switch (state_) {
    case State::Idle: return false;
    case State::Counting: return now >= *DueAt();
    case State::AwaitingFrequency: return try_again_ || frequency != tried_frequency_;
  }
  return false;
}

std::optional<std::int64_t> SpotSchedule::SecondsLeft(std::int64_t now) const {
  const auto due = DueAt();
  if (!due) return std::nullopt;
  // Adding 999 rounds up, so 4001 ms left shows as 5; an overdue countdown is held at 0.
  return std::max<std::int64_t>(0, (*due - now + 999) / 1000);
}

void SpotSchedule::AwaitFrequency(std::int64_t now, const std::u16string& frequency) {
  // Only the first failed try sets the start of the ten minutes; later tries must not prolong
  // them.
  if (state_ != State::AwaitingFrequency) first_due_ = now;
  state_ = State::AwaitingFrequency;
  now_at_.reset();
  tried_frequency_ = frequency;
  try_again_ = false;
}

bool SpotSchedule::Stale(std::int64_t now) const {
  return state_ == State::AwaitingFrequency && now - first_due_ >= kNewsMs;
}

void SpotSchedule::SpotNow(std::int64_t now) {
  if (state_ == State::Counting) now_at_ = now;
  if (state_ == State::AwaitingFrequency) try_again_ = true;
}

}  // namespace spotwright
