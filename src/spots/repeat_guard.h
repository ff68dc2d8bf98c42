// DX Summit's repeat guard: the same station on the same band is spotted to the cluster again
// only after a while (30 minutes unless [Spotting] RepeatMinutes says otherwise; 0 turns the
// guard off). What the last run spotted is learnt from the end of the spot journal. The window
// may change while Spotwright runs: the guard remembers the stations of the longest window
// (a day) whatever the present one, so a window made longer, or a guard switched on, holds back
// the stations spotted before the change too.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal_tail.h"

namespace spotwright {

class RepeatGuard {
 public:
  // The longest window there is, and so how long a station is remembered.
  static constexpr std::int32_t kLongestMinutes = 24 * 60;

  explicit RepeatGuard(std::int32_t minutes) { SetMinutes(minutes); }

  // From now on the window is this long (0: the guard is off).
  void SetMinutes(std::int32_t minutes) { window_seconds_ = std::int64_t{minutes} * 60; }

  bool on() const { return window_seconds_ > 0; }
  std::int64_t minutes() const { return window_seconds_ / 60; }

  // When `call` (as NormalizeCallsign gives it) was last spotted on `band`, if that was less
  // than the window before or after `now` (a clock set back does not reopen the door); nothing
  // when the guard is off.
  std::optional<std::int64_t> LastSpotted(std::string_view call, std::string_view band,
                                          std::int64_t now) const;
  // A DX Summit request for `call` on `band` was made at `at` (the guard holds from the moment
  // it is queued, so that a second spot of the station does not queue behind it).
  void Spotted(std::string_view call, std::string_view band, std::int64_t at);
  // The request made at `at` surely did not reach the cluster, or the host would not take it:
  // it does not hold the station any more (unless a later one does).
  void Release(std::string_view call, std::string_view band, std::int64_t at);
  // The requests of the last run, from the journal's last rows: each DX Summit row whose
  // outcome says the spot reached the cluster or may have (a request that timed out after it
  // left may well have), with a callsign and a frequency on a band.
  void Remember(const std::vector<JournalRow>& rows, std::int64_t now);
  // The same for PSK Reporter's rows that say the report was sent.
  void RememberPskReports(const std::vector<JournalRow>& rows, std::int64_t now);
  // The same for the rows of another destination ("DX cluster"), whose outcomes `counts` reads.
  void Remember(const std::vector<JournalRow>& rows, std::int64_t now, std::string_view destination,
                bool (*counts)(std::string_view outcome));

 private:
  static bool Within(std::int64_t at, std::int64_t now, std::int64_t seconds);

  std::int64_t window_seconds_ = 0;
  std::map<std::string, std::int64_t, std::less<>> last_;  // "CALL band" -> when
};

}  // namespace spotwright
