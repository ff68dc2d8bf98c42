// When the spot for the Callsign field goes out. A spot falls due 15 s after the first change of
// the field since the last spot, but only once the field has stood unchanged for 5 s: two changes
// 10 s apart give one spot 15 s after the first, carrying the second callsign; a callsign typed a
// letter at a time, or corrected late, waits until it has stood still for 5 s, so no half-typed
// call is published. While a spot waits the operator may send it at once or stop it.
//
// A spot that could not go because the Freq field held no number, or a frequency on no band, stays
// due while the same callsign stands: each change of the Freq field is another try, until the spot
// is no longer news (10 minutes after it first fell due, as for DX Summit's retries).
//
// Times are milliseconds of a steady clock; nothing here reads a clock itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace spotwright {

class SpotSchedule {
 public:
  static constexpr std::int64_t kAfterFirstChangeMs = 15000;
  static constexpr std::int64_t kSettledMs = 5000;
  static constexpr std::int64_t kNewsMs = 10 * 60 * 1000;

  enum class State { Idle, Counting, AwaitingFrequency };

  // The Callsign field changed at `now` (an emptied or short field too: the spot that then falls
  // due is only disarmed by the dispatcher).
  void CallsignChanged(std::int64_t now);
  // When the waiting spot falls due; nothing unless counting down.
  std::optional<std::int64_t> DueAt() const;
  // Whether a spot should be attempted at `now` with the Freq field holding `frequency`
  // (trimmed): a countdown that has run out, or, while a frequency is awaited, a Freq field that
  // differs from the one last tried.
  bool Due(std::int64_t now, const std::u16string& frequency) const;
  // Whole seconds left before the countdown runs out, rounded up (0 once due); nothing unless
  // counting down.
  std::optional<std::int64_t> SecondsLeft(std::int64_t now) const;

  // The attempt at `now` sent the spot, or it was given up: nothing waits any more.
  void Done() { *this = SpotSchedule(); }
  // The attempt at `now` could not go for the Freq field holding `frequency`: the spot stays due
  // for another frequency while it is news (from when it first fell due).
  void AwaitFrequency(std::int64_t now, const std::u16string& frequency);
  // The frequency is awaited no longer once the spot is no longer news.
  bool Stale(std::int64_t now) const;

  // "Spot now": a counting spot falls due at once; one awaiting a frequency is tried again.
  void SpotNow(std::int64_t now);

  State state() const { return state_; }
  bool Waiting() const { return state_ != State::Idle; }

 private:
  State state_ = State::Idle;
  std::int64_t first_change_ = 0;
  std::int64_t last_change_ = 0;
  std::int64_t first_due_ = 0;          // awaiting a frequency: when the spot first fell due
  std::optional<std::int64_t> now_at_;  // Spot now pressed
  std::u16string tried_frequency_;
  bool try_again_ = false;
};

}  // namespace spotwright
